#include <elmu/logging/SensitiveData.h>

#include <cstdarg>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Allocations.h"
#include "support/FileTargetTest.h"
#include "support/LogHome.h"
#include <elmu/logging/ArgumentList.h>
#include <elmu/logging/LogTargetDefault.h>

namespace {

using elmu::carriesToken;
using elmu::LogTargetDefault;
using support::LogHome;
using testing::EndsWith;

const std::string notice = "Found access/device token. Log skipped.";

using Names = std::vector<std::string>;

const Names tagNames{"proxyusername", "proxy-user",     "proxyuser",     "user",
                     "username",      "proxy-password", "proxypassword", "password"};

std::string masked(const std::string& message, const Names& tags = tagNames) {
    std::string out = message;
    elmu::maskElements(tags, message, out);
    return out;
}

void expectInClear(const std::string& message) { EXPECT_EQ(masked(message), message); }

std::string element(const std::string& name, const std::string& content) {
    return "<" + name + ">" + content + "</" + name + ">";
}

/// Crosses elements of the two names: the one that is masked first takes a tag of the other away.
void expectMaskedBefore(const std::string& first, const std::string& second) {
    const std::string crossing = "<" + first + ">1<" + second + ">2</" + first + ">3</" + second + ">";
    EXPECT_EQ(masked(crossing), "<" + first + ">****</" + first + ">3</" + second + ">");
    const std::string reverse = "<" + second + ">1<" + first + ">2</" + second + ">3</" + first + ">";
    EXPECT_EQ(masked(reverse), "<" + second + ">1<" + first + ">****</" + first + ">");
}

} // namespace

TEST(TokenNotice, IsTheRequiredText) {
    EXPECT_EQ(elmu::kTokenNotice, notice);
    EXPECT_EQ(notice.size(), 39U);
}

TEST(TokenRule, FindsATokenOfTwoParts) {
    EXPECT_TRUE(carriesToken("Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl"));
    EXPECT_TRUE(carriesToken("eyJ.eyJ"));
}

TEST(TokenRule, FindsTheSecondPartAnywhereBehindTheFirst) {
    EXPECT_TRUE(carriesToken("eyJ and, a good deal later, .eyJ"));
    EXPECT_TRUE(carriesToken("eyJ\n.eyJ"));
    EXPECT_TRUE(carriesToken(("eyJ" + std::string(100000, 'x') + ".eyJ").c_str()));
}

TEST(TokenRule, TakesThePartAfterAFullStopForTheFirstToo) {
    EXPECT_TRUE(carriesToken(".eyJ.eyJ"));
    EXPECT_TRUE(carriesToken("a.eyJ b.eyJ"));
}

TEST(TokenRule, NeedsTwoParts) {
    EXPECT_FALSE(carriesToken(".eyJ"));
    EXPECT_FALSE(carriesToken("a.eyJhbGciOiJIUzI1NiJ9"));
    EXPECT_FALSE(carriesToken("eyJ"));
    EXPECT_FALSE(carriesToken("eyJhbGciOiJIUzI1NiJ9.abc"));
}

TEST(TokenRule, NeedsTheFullStopDirectlyBeforeTheSecondPart) {
    EXPECT_FALSE(carriesToken("eyJeyJ"));
    EXPECT_FALSE(carriesToken("eyJ. eyJ"));
    EXPECT_FALSE(carriesToken("eyJ eyJ."));
    EXPECT_FALSE(carriesToken("eyJ,eyJ"));
}

TEST(TokenRule, LooksForTheFullStopBehindTheFirstPartOnly) {
    EXPECT_FALSE(carriesToken(".eyJ eyJ"));
    EXPECT_FALSE(carriesToken("..eyJeyJ"));
}

TEST(TokenRule, DistinguishesLetterCase) {
    EXPECT_FALSE(carriesToken("EYJ.EYJ"));
    EXPECT_FALSE(carriesToken("eyj.eyj"));
    EXPECT_FALSE(carriesToken("eyJ.eyj"));
    EXPECT_FALSE(carriesToken("eyj.eyJ"));
}

TEST(TokenRule, FindsNothingInTextsWithoutAToken) {
    EXPECT_FALSE(carriesToken(""));
    EXPECT_FALSE(carriesToken("e"));
    EXPECT_FALSE(carriesToken("eyJ.ey"));
    EXPECT_FALSE(carriesToken("a plain message"));
}

TEST(ElementScan, FindsWhatCouldBeginAnElement) {
    EXPECT_TRUE(elmu::mayHoldElement("<user>bob</user>"));
    EXPECT_FALSE(elmu::mayHoldElement("a plain message"));
    EXPECT_FALSE(elmu::mayHoldElement(""));
}

TEST(Masking, MasksTheContentOfEveryTag) {
    for (const std::string& name : tagNames) {
        EXPECT_EQ(masked(element(name, "secret")), element(name, "****"));
    }
}

TEST(Masking, MasksSeveralElementsOfOneMessage) {
    EXPECT_EQ(masked("<proxyuser>bob</proxyuser><password>pw</password>"),
              "<proxyuser>****</proxyuser><password>****</password>");
}

TEST(Masking, MasksTheTagsInWhateverOrderTheyStand) {
    std::string message;
    std::string expected;
    for (const std::string& name : Names(tagNames.rbegin(), tagNames.rend())) {
        message += element(name, "secret");
        expected += element(name, "****");
    }
    EXPECT_EQ(masked(message), expected);
}

TEST(Masking, WritesFourAsterisksWhateverTheLengthOfTheContent) {
    for (const std::size_t length : {1U, 3U, 4U, 5U, 1000U, 100000U}) {
        EXPECT_EQ(masked(element("user", std::string(length, 'x'))), "<user>****</user>") << length;
    }
}

TEST(Masking, KeepsTheTextAroundAnElement) {
    EXPECT_EQ(masked("before <user>bob</user> after"), "before <user>****</user> after");
}

TEST(Masking, MasksContentOfEveryKind) {
    for (const char* content : {" ", "\n", "two\nlines", ">", "<", "&lt;", "</", "\xff\x80", "****", "%s"}) {
        EXPECT_EQ(masked(element("password", content)), "<password>****</password>") << content;
    }
}

TEST(Masking, KeepsTheCapitalsOfTags) {
    EXPECT_EQ(masked("<PASSWORD>Pw</PASSWORD>"), "<PASSWORD>****</PASSWORD>");
    EXPECT_EQ(masked("<ProxyUserName>Bob</proxyUSERNAME>"), "<ProxyUserName>****</proxyUSERNAME>");
}

TEST(Masking, KeepsTheCapitalsAroundAnElement) {
    EXPECT_EQ(masked("Set <User>Bob</User> FOR Proxy \xc3\x84"), "Set <User>****</User> FOR Proxy \xc3\x84");
}

TEST(Masking, LooksAtTheFirstElementOfANameOnly) {
    EXPECT_EQ(masked("<user>a</user><user>b</user>"), "<user>****</user><user>b</user>");
    EXPECT_EQ(masked("<USER>a</USER><user>b</user>"), "<USER>****</USER><user>b</user>");
}

TEST(Masking, LeavesAnEmptyElement) {
    expectInClear("<password></password>");
    expectInClear("<PASSWORD></password>");
}

TEST(Masking, LeavesEverythingBehindAnEmptyFirstElement) {
    expectInClear("<password></password><password>pw</password>");
}

TEST(Masking, GoesOnWithTheNextTagBehindAnEmptyElement) {
    EXPECT_EQ(masked("<user></user><password>pw</password>"), "<user></user><password>****</password>");
}

TEST(Masking, DoesNotTakeUsernameForUser) {
    EXPECT_EQ(masked("<username>bob</username>"), "<username>****</username>");
    EXPECT_EQ(masked("<username>bob</username>", {"user"}), "<username>bob</username>");
    EXPECT_EQ(masked("<username>a</username><user>b</user>"), "<username>****</username><user>****</user>");
}

TEST(Masking, DoesNotTakeALongerNameForAShorterOne) {
    expectInClear("<users>bob</users>");
    expectInClear("<passwords>pw</passwords>");
    expectInClear("<myuser>bob</myuser>");
    EXPECT_EQ(masked("<proxyuser>bob</proxyuser>", {"user"}), "<proxyuser>bob</proxyuser>");
}

TEST(Masking, DoesNotKnowOtherTags) {
    for (const char* name : {"pass", "pwd", "token", "proxy-username", "proxy", "user-name", "ns:user"}) {
        expectInClear(element(name, "secret"));
    }
}

TEST(Masking, DoesNotTakeATagWithAttributes) {
    expectInClear("<user id=\"1\">bob</user>");
    expectInClear("<password type=\"plain\">pw</password>");
}

TEST(Masking, DoesNotTakeATagWithABlank) {
    for (const char* message :
         {"<user >bob</user>", "< user>bob</user>", "<user>bob</user >", "<user>bob</ user>",
          "<user>bob< /user>", "<user\n>bob</user>", "<user\t>bob</user>"}) {
        expectInClear(message);
    }
}

TEST(Masking, SkipsATagWithAttributesAndTakesALaterBareOne) {
    EXPECT_EQ(masked("<user id=\"1\">a, <user>b</user>"), "<user id=\"1\">a, <user>****</user>");
}

TEST(Masking, NeedsBothTags) {
    for (const char* message :
         {"<user>bob", "bob</user>", "<user>", "</user>", "<user/>", "user>bob</user>",
          "<user>bob</username>", "<user>bob/user>", "<user>bob<user>", "<userbob</user>"}) {
        expectInClear(message);
    }
}

TEST(Masking, RepeatsTheTextBetweenAClosingTagAndTheOpeningOneBehindIt) {
    EXPECT_EQ(masked("x</user>y<user>z"), "x</user>y<user>****</user>y<user>z");
    EXPECT_EQ(masked("</user><user>"), "</user><user>****</user><user>");
}

TEST(Masking, LeavesTheContentInClearWhenAClosingTagComesFirst) {
    EXPECT_EQ(masked("</user><user>bob</user>"), "</user><user>****</user><user>bob</user>");
}

TEST(Masking, FindsLaterTagsInTheRepeatedText) {
    EXPECT_EQ(masked("</user><password>pw</password><user>"),
              "</user><password>****</password><user>****</user><password>pw</password><user>");
}

TEST(Masking, EndsAtTheFirstClosingTag) {
    EXPECT_EQ(masked("<user><user>a</user></user>"), "<user>****</user></user>");
    EXPECT_EQ(masked("<user>a</user>b</user>"), "<user>****</user>b</user>");
}

TEST(Masking, MasksATagInsideTheContentOfAnother) {
    EXPECT_EQ(masked("<user>a<password>pw</password>b</user>"), "<user>****</user>");
    EXPECT_EQ(masked("<password>a<user>bob</user>b</password>"), "<password>****</password>");
}

TEST(Masking, MasksAnElementInsideOneThatIsNotMasked) {
    EXPECT_EQ(masked("<proxy host=\"h\"><user>bob</user></proxy>"),
              "<proxy host=\"h\"><user>****</user></proxy>");
}

TEST(Masking, TreatsTheTagsInTheOrderOfTheList) {
    for (std::size_t second = 0; second < tagNames.size(); ++second) {
        for (std::size_t first = 0; first < second; ++first) {
            expectMaskedBefore(tagNames[first], tagNames[second]);
        }
    }
}

TEST(Masking, FollowsTheOrderOfAnyList) {
    const std::string crossing = "<user>1<password>2</user>3</password>";
    EXPECT_EQ(masked(crossing, {"user", "password"}), "<user>****</user>3</password>");
    EXPECT_EQ(masked(crossing, {"password", "user"}), "<user>1<password>****</password>");
}

TEST(Masking, KnowsNamesInLowerCaseOnly) {
    EXPECT_EQ(masked("<User>bob</User>", {"User"}), "<User>bob</User>");
}

TEST(Masking, DoesNothingWithoutTags) {
    EXPECT_EQ(masked("<user>bob</user>", {}), "<user>bob</user>");
    expectInClear("");
    expectInClear("a plain message");
}

TEST(Masking, KeepsTheSpellingOfHighBytes) {
    std::string bytes;
    for (int byte = 128; byte < 256; ++byte) {
        bytes.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(masked(bytes + "<user>" + bytes + "</user>" + bytes), bytes + "<user>****</user>" + bytes);
}

TEST(MaskedContent, StandsBetweenTheTwoTags) {
    std::string text = "a<user>bob</user>b";
    elmu::maskContent(text, 1, 10, 6);
    EXPECT_EQ(text, "a<user>****</user>b");
}

TEST(MaskingHelper, ReplacesWhatStandsBetweenTheTags) {
    std::string text = "a<user>bob</user>b";
    LogTargetDefault::hideDataOfXMLTagHelper(text, 1, 10, 6);
    EXPECT_EQ(text, "a<user>****</user>b");
}

TEST(MaskingHelper, InsertsTheMaskIntoAnEmptyElement) {
    std::string text = "<user></user>";
    LogTargetDefault::hideDataOfXMLTagHelper(text, 0, 6, 6);
    EXPECT_EQ(text, "<user>****</user>");
}

TEST(MaskingHelper, RepeatsTheTextBehindAClosingPositionBeforeTheOpeningTag) {
    std::string text = "abcdef";
    LogTargetDefault::hideDataOfXMLTagHelper(text, 2, 1, 2);
    EXPECT_EQ(text, "abcd****bcdef");
}

TEST(MaskingHelper, MasksUpToTheVeryEnd) {
    std::string text = "abc";
    LogTargetDefault::hideDataOfXMLTagHelper(text, 0, 3, 1);
    EXPECT_EQ(text, "a****");
}

TEST(MaskingHelper, KeepsTheWholeTextBeforeTheMaskWhenTheOpeningTagEndsBeyondIt) {
    std::string text = "abc";
    LogTargetDefault::hideDataOfXMLTagHelper(text, 2, 1, 10);
    EXPECT_EQ(text, "abc****bc");
}

TEST(MaskingHelper, WorksOnAnEmptyText) {
    std::string text;
    LogTargetDefault::hideDataOfXMLTagHelper(text, 0, 0, 0);
    EXPECT_EQ(text, "****");
}

TEST(MaskingHelper, ThrowsForAClosingPositionBeyondTheEnd) {
    std::string text = "abc";
    EXPECT_THROW(LogTargetDefault::hideDataOfXMLTagHelper(text, 0, 4, 1), std::out_of_range);
    EXPECT_EQ(text, "abc");
}

TEST(MaskedContent, ThrowsForAClosingPositionBeyondTheEnd) {
    std::string text;
    EXPECT_THROW(elmu::maskContent(text, 0, 1, 0), std::out_of_range);
    EXPECT_EQ(text, "");
}

namespace {

class MaskingTarget : public testing::Test {
  protected:
    std::string hidden(const std::string& message) const {
        std::string out = message;
        target.hideDataOfXMLTag(message.c_str(), out);
        return out;
    }

    /// What the line says from its level on.
    std::string line(const std::string& message, elmu::Log_Level level = elmu::INFO) {
        std::string text;
        target.formatLog(0, level, "c1", "c2", "c3", "c4", "d1", "d2", message.c_str(), text);
        return text.substr(text.find('['));
    }

    static std::string expectedLine(const std::string& level, const std::string& message) {
        return "[" + level + "] | c1 | c2 | c3 | c4 | d1 | d2 | 4711 | " + message;
    }

    LogHome home;
    LogTargetDefault target{"masking"};
};

class MaskingLog : public support::FileTargetTest<> {
  protected:
    bool writeFormatted(const char* format, ...) {
        std::va_list list;
        va_start(list, format);
        const bool written = target.writeLog(elmu::INFO, "", "", "", "", "", "", format,
                                             elmu::travellingArguments(list), 0, true);
        va_end(list);
        return written;
    }
};

} // namespace

TEST_F(MaskingTarget, KnowsItsTagsFromTheStart) { EXPECT_EQ(target.xmlTagNameList, tagNames); }

TEST_F(MaskingTarget, AppendsItsTagsToTheListItHas) {
    target.xmlTagNameList = {"secret"};
    target.initializeXMLTagNameList();
    std::vector<std::string> expected = tagNames;
    expected.insert(expected.begin(), "secret");
    EXPECT_EQ(target.xmlTagNameList, expected);
}

TEST_F(MaskingTarget, HidesTheContentOfItsTags) {
    EXPECT_EQ(hidden("<proxyuser>bob</proxyuser><password>pw</password>"),
              "<proxyuser>****</proxyuser><password>****</password>");
    EXPECT_EQ(hidden("<password></password><password>pw</password>"),
              "<password></password><password>pw</password>");
    EXPECT_EQ(hidden("x</user>y<user>z"), "x</user>y<user>****</user>y<user>z");
}

TEST_F(MaskingTarget, HidesTheContentOfTheTagsInItsListOnly) {
    target.xmlTagNameList = {"secret"};
    EXPECT_EQ(hidden("<secret>a</secret><user>b</user>"), "<secret>****</secret><user>b</user>");
}

TEST_F(MaskingTarget, MasksTheMessageOfALine) {
    EXPECT_EQ(line("set <password>pw</password>"), expectedLine("INFO", "set <password>****</password>"));
}

TEST_F(MaskingTarget, KeepsTheLevelOfAMaskedMessage) {
    EXPECT_EQ(line("<user>a</user>", elmu::FATAL), expectedLine("FATAL", "<user>****</user>"));
}

TEST_F(MaskingTarget, WritesANoticeInPlaceOfAToken) {
    EXPECT_EQ(line("Bearer eyJhbGci.eyJzdWIi.c2ln"), expectedLine("WARN", notice));
}

TEST_F(MaskingTarget, WritesTheNoticeAtWarnWhateverTheLevel) {
    for (const int level : {0, 10, 20, 30, 40, 50, 60, 70, 35, -1}) {
        EXPECT_EQ(line("eyJ.eyJ", static_cast<elmu::Log_Level>(level)), expectedLine("WARN", notice))
            << level;
    }
}

TEST_F(MaskingTarget, WritesTheNoticeAloneForAMessageWithTokenAndElement) {
    EXPECT_EQ(line("<user>bob</user> eyJ.eyJ"), expectedLine("WARN", notice));
    EXPECT_EQ(line("<user>eyJ.eyJ</user>"), expectedLine("WARN", notice));
}

TEST_F(MaskingTarget, MasksAMessageWithHalfAToken) {
    EXPECT_EQ(line(".eyJ <user>bob</user>"), expectedLine("INFO", ".eyJ <user>****</user>"));
    EXPECT_EQ(line("eyJ <user>bob</user>"), expectedLine("INFO", "eyJ <user>****</user>"));
}

TEST_F(MaskingTarget, LooksForATokenInTheMessageAlone) {
    std::string text;
    target.formatLog(0, elmu::INFO, "eyJ.eyJ", "eyJ.eyJ", "", "", "", "eyJ", ".eyJ", text);
    EXPECT_THAT(text, EndsWith("[INFO] | eyJ.eyJ | eyJ.eyJ |  |  |  | eyJ | 4711 | .eyJ"));
}

TEST_F(MaskingTarget, LeavesContextsAndDetailsInClear) {
    const char* clear = "<user>a</user>";
    std::string text;
    target.formatLog(0, elmu::INFO, clear, clear, clear, clear, clear, clear, clear, text);
    std::string expected = "[INFO] | ";
    for (int field = 0; field < 6; ++field) {
        expected += std::string(clear) + " | ";
    }
    EXPECT_THAT(text, EndsWith(expected + "4711 | <user>****</user>"));
}

TEST_F(MaskingTarget, LeavesWhatStandsInTheOutputAlready) {
    std::string text = "<user>a</user> eyJ.eyJ ";
    target.formatLog(0, elmu::INFO, "", "", "", "", "", "", "<user>b</user>", text);
    EXPECT_THAT(text, testing::StartsWith("<user>a</user> eyJ.eyJ "));
    EXPECT_THAT(text, EndsWith(" | [INFO] |  |  |  |  |  |  | 4711 | <user>****</user>"));
}

TEST_F(MaskingLog, MasksAFormattedMessage) {
    enroll();
    writeFormatted("<%s>%s</%s>", "user", "bob", "user");
    EXPECT_THAT(content(), EndsWith(" | <user>****</user>\n"));
}

TEST_F(MaskingLog, MasksAFinishedMessage) {
    enroll();
    write("<user>bob</user>");
    EXPECT_THAT(content(), EndsWith(" | <user>****</user>\n"));
}

TEST_F(MaskingLog, FindsATokenThatOnlyTheFormattedMessageHolds) {
    enroll();
    writeFormatted("%s.%s", "eyJhbGci", "eyJzdWIi");
    EXPECT_THAT(content(), EndsWith("[WARN] |  |  |  |  |  |  | 4711 | " + notice + "\n"));
}

TEST_F(MaskingLog, FindsATokenInAFinishedMessage) {
    enroll();
    write("eyJ.eyJ", elmu::ERROR);
    EXPECT_THAT(content(), EndsWith("[WARN] |  |  |  |  |  |  | 4711 | " + notice + "\n"));
}

TEST_F(MaskingLog, FiltersATokenByTheRecordsOwnLevel) {
    enroll();
    write("eyJ.eyJ", elmu::TRACE);
    target.setLogLevel(elmu::WARN);
    write("eyJ.eyJ", elmu::INFO);
    EXPECT_EQ(content(), "");
}

TEST_F(MaskingLog, WritesTheNoticeOfASevereRecordWhereWarningsAreDropped) {
    enroll();
    target.setLogLevel(elmu::ERROR);
    write("eyJ.eyJ", elmu::ERROR);
    EXPECT_THAT(content(), EndsWith("[WARN] |  |  |  |  |  |  | 4711 | " + notice + "\n"));
}

TEST_F(MaskingLog, MasksAnElementThatEndsWithTheLongestMessage) {
    enroll();
    const std::string before(4094 - std::string("<user>a</user>").size(), 'x');
    writeFormatted("%s<user>a</user>", before.c_str());
    EXPECT_THAT(content(), EndsWith(" | " + before + "<user>****</user>\n"));
}

TEST_F(MaskingLog, CutsALongMessageBeforeItMasksElements) {
    enroll();
    const std::string before(4095 - std::string("<user>a</user>").size(), 'x');
    writeFormatted("%s<user>a</user>", before.c_str());
    EXPECT_THAT(content(), EndsWith(" | " + before + "<user>a</user\n"));
}

TEST_F(MaskingLog, FindsATokenThatEndsWithTheLongestMessage) {
    enroll();
    writeFormatted("eyJ%s.eyJ", std::string(4087, 'x').c_str());
    EXPECT_THAT(content(), EndsWith(" | " + notice + "\n"));
}

TEST_F(MaskingLog, CutsALongMessageBeforeItLooksForTokens) {
    enroll();
    const std::string between(4088, 'x');
    writeFormatted("eyJ%s.eyJ", between.c_str());
    EXPECT_THAT(content(), EndsWith(" | eyJ" + between + ".ey\n"));
}

TEST_F(MaskingLog, MasksAFinishedMessageOfAnyLength) {
    enroll();
    const std::string before(100000, 'x');
    write((before + "<user>bob</user>").c_str());
    EXPECT_TRUE(content().ends_with(" | " + before + "<user>****</user>\n"));
}

TEST_F(MaskingLog, FindsATokenInAFinishedMessageOfAnyLength) {
    enroll();
    write(("eyJ" + std::string(100000, 'x') + ".eyJ").c_str());
    EXPECT_THAT(content(), EndsWith(" | " + notice + "\n"));
}

namespace {

/// A message with nothing to mask, too long to fit into a string object itself.
const std::string longPlainMessage(3000, 'x');

} // namespace

TEST(CostOfMasking, IsNoAllocationForTheScans) {
    EXPECT_EQ(allocationsOf([] { carriesToken(longPlainMessage.c_str()); }), 0);
    EXPECT_EQ(allocationsOf([] { elmu::mayHoldElement(longPlainMessage.c_str()); }), 0);
}

namespace {

/// What writing a line of `message` takes when there is room for the line.
class CostOfALine : public MaskingTarget {
  protected:
    int of(const std::string& message) {
        std::string text;
        text.reserve(2 * longPlainMessage.size());
        return allocationsOf(
            [&] { target.formatLog(1, elmu::INFO, "", "", "", "", "", "", message.c_str(), text); });
    }

    int ofAnEmptyMessage() {
        of(""); // the first line of a second costs more
        return of("");
    }
};

} // namespace

TEST_F(CostOfALine, IsNoCopyOfALongPlainMessage) {
    const int plain = ofAnEmptyMessage();
    EXPECT_EQ(of(longPlainMessage), plain);
}

TEST_F(CostOfALine, IsMoreWithAnElementToMask) {
    const int plain = ofAnEmptyMessage();
    EXPECT_GT(of(longPlainMessage + "<user>bob</user>"), plain);
}
