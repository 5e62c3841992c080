// The receivers a send goes to, and which server URLs may be used.
#include <gtest/gtest.h>

#include "core/mail/MailAddresses.h"
#include "core/mail/SmtpTransport.h"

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

    const Result<ReceiverSelection> selected =
        SelectReceivers("a@x.org, B@y.org;b@Y.ORG\tA@X.org\nbroken@ c@z.org\r\nnobody @ d@z.org");
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->addresses, (std::vector<std::string>{"a@x.org", "B@y.org", "d@z.org"}));
    ASSERT_EQ(selected->skipped.size(), 3u);
    EXPECT_EQ(selected->skipped[0].text, "broken@");
    EXPECT_EQ(selected->skipped[1].text, "c@z.org\r");
    EXPECT_EQ(selected->skipped[2].text, "@");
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
