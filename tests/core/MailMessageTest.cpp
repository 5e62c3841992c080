// Which addresses a server takes, and which server URLs may be used.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/mail/MailSettings.h"
#include "core/mail/ReleaseDelivery.h"
#include "core/mail/SendLedger.h"
#include "core/mail/SmtpTransport.h"
#include "core/receivers/MailAddresses.h"
#include "core/receivers/ReceiverList.h"

namespace {

TEST(MailMessageTest, OnlyAddressesAreSentAndEachOnce)
{
    const std::string local64(64, 'l');
    const std::string domain = std::string(63, 'd') + "." + std::string(63, 'e') + "." + std::string(57, 'f');
    const std::string at254 = local64 + "@" + domain + ".org";  // 64 + 1 + 185 + 4
    ASSERT_EQ(at254.size(), 254u);
    struct Case {
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"a@x.org", ""},
        {"first.last+tag@sub.x-y.org", ""},
        {"root@localhost", ""},
        {at254, ""},
        {"m" + at254, "longer than 254 bytes"},
        {"a@", "has no domain"},
        {"@x.org", "has no name before the @"},
        {"a\r@x.org", "holds a control character"},
        {"a@x.org\x7f", "holds a control character"},
        {"zoë@x.org", "holds a character other than ASCII"},
        {"a@b@x.org", "is not an address"},
        {"<a@x.org>", "is not an address"},
        {"a..b@x.org", "is not an address"},
        {"a@x..org", "has no valid domain"},
        {"a@-x.org", "has no valid domain"},
        {"a@x_y.org", "has no valid domain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressProblem(c.text), c.problem) << c.text;
}

TEST(MailMessageTest, PlainTextOnlyToThisMachine)
{
    struct Case {
        std::string url;
        bool usable;
        bool implicitTls;
        bool requireStartTls;
    };
    const Case cases[] = {
        {"smtps://mail.x.org", true, true, false},
        {"SMTPS://mail.x.org:465/", true, true, false},
        {"smtp://mail.x.org:587", true, false, true},
        {"smtp://127.0.0.1:25", true, false, false},
        {"smtp://127.1.2.3", true, false, false},
        {"smtp://localhost:2525", true, false, false},
        {"smtp://[::1]:25", true, false, false},
        {"smtp://127.0.0.1.x.org", true, false, true},
        {"smtp://localhost.x.org", true, false, true},
        {"smtp://[::2]:25", true, false, true},
        {"smtp://127.255.255.255", true, false, false},
        {"smtp://localhost.:25", true, false, false},
        // Only a literal the resolver cannot read another way is this machine.
        {"smtp://127.0.0.256", true, false, true},
        {"smtp://127.1", true, false, true},
        {"smtp://127.0.0.1.5", true, false, true},
        {"smtp://0127.0.0.1", true, false, true},
        {"smtp://127.00.0.1", true, false, true},
        {"smtp://127.0.0.0x1", true, false, true},
        {"smtp://127.0.0.", true, false, true},
        {"smtp://127..0.1", true, false, true},
        {"smtp://128.0.0.1", true, false, true},
        {"smtp://[::1%lo]:25", true, false, true},
        {"http://mail.x.org", false, false, false},
        {"smtp://user:secret@mail.x.org", false, false, false},
        {"smtp://", false, false, false},
        {"smtp://mail.x.org\r\nRCPT", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const ServerSecurity security = ServerUrlSecurity(c.url);
        EXPECT_EQ(security.problem.empty(), c.usable) << security.problem;
        if (c.usable) {
            EXPECT_EQ(security.implicitTls, c.implicitTls);
            EXPECT_EQ(security.requireStartTls, c.requireStartTls);
        }
    }
}

}  // namespace

TEST(MailMessageTest, EveryMessageSaysHowToOptOut)
{
    struct Case {
        std::string url;
        bool footer;
        std::string sender;
        std::string headers;  // from List-Unsubscribe to MIME-Version
        std::string lastLine;  // of the body, decoded
    };
    const std::string reply = "reply to this message with the subject \"unsubscribe\".";
    const Case cases[] = {
        {"", true, "press@acme.com", "List-Unsubscribe: <mailto:press@acme.com?subject=unsubscribe>\r\n",
         "To receive no more press releases from us, " + reply},
        {"https://acme.com/optout?who={address}", true, "a+news%x@acme.com",
         "List-Unsubscribe: <https://acme.com/optout?who=ann%2Bx%40b.org>,\r\n"
         " <mailto:a+news%25x@acme.com?subject=unsubscribe>\r\n"
         "List-Unsubscribe-Post: List-Unsubscribe=One-Click\r\n",
         "To receive no more press releases from us, visit https://acme.com/optout?who=ann%2Bx%40b.org or " +
             reply},
        {"https://acme.com/optout", false, "press@acme.com",
         "List-Unsubscribe: <https://acme.com/optout>,\r\n <mailto:press@acme.com?subject=unsubscribe>\r\n"
         "List-Unsubscribe-Post: List-Unsubscribe=One-Click\r\n",
         "The release."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        DeliveryPlan plan;
        plan.sender = {"Press", c.sender};
        plan.subject = "News";
        plan.release = "The release.\n";
        plan.unsubscribeUrl = c.url;
        plan.unsubscribeFooter = c.footer;
        const std::string message = ReleaseMessageFor(plan, {"", "ann+x@b.org"}, 1796644800, "id.1.vantrel");
        const std::size_t from = message.find("List-Unsubscribe:");
        ASSERT_NE(from, std::string::npos);
        // Then the header that tells its bounces from others' when the Message-ID was replaced.
        EXPECT_EQ(message.substr(from, message.find("MIME-Version:") - from),
                  c.headers + "X-Vantrel-Release: " + ReleaseLedgerId(c.sender, "", "") + "\r\n");
        std::string body = message.substr(message.find("\r\n\r\n") + 4);
        std::string decoded;
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body.compare(i, 3, "=\r\n") == 0) {
                i += 2;
            } else if (body[i] == '=') {
                decoded += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else if (body[i] != '\r') {
                decoded += body[i];
            }
        }
        EXPECT_EQ(decoded.substr(decoded.rfind('\n', decoded.size() - 2) + 1), c.lastLine + "\n");
        // The release itself is what a resumed run compares: the footer is not part of it.
        EXPECT_EQ(TextIdOf(plan), ReleaseTextId("News", "", "The release.\n"));
    }
    EXPECT_EQ(UnsubscribeUrlProblem(""), "");
    for (const char* bad : {"http://acme.com/o", "https://", "https://a.com/o p", "https://a.com/<x>",
                            "https://a.com/a,b", "https://a.com/ü"})
        EXPECT_NE(UnsubscribeUrlProblem(bad), "") << bad;
}

TEST(MailMessageTest, RepliesAreReadWhereTheSettingsSayElseBesideTheSendingServer)
{
    const std::pair<std::string, std::string> cases[] = {
        {"smtp://smtp.x.org:587", "imaps://imap.x.org"},
        {"smtps://mail.x.org", "imaps://mail.x.org"},
        {"smtp://[::1]:2525", "imaps://[::1]"},
        {"smtps://smtp.x.org/path", "imaps://imap.x.org"},
        {"", ""},
    };
    for (const auto& [server, imap] : cases) {
        MailSettings settings;
        settings.server = server;
        EXPECT_EQ(ImapServerOf(settings), imap) << server;
        settings.imapServer = "imap://127.0.0.1:143";
        EXPECT_EQ(ImapServerOf(settings), "imap://127.0.0.1:143");
    }
}
