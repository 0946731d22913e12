/*
 * Checks how analytics events reach a file with one JSON object per line, and how the Analytics
 * service chooses between its own recording and an attached sink. The file tests read the text
 * back from disk and parse it instead of asking the sink what it wrote. The failure tests put a
 * folder or a plain file in the way and follow an event through the sink: it stays pending after a
 * failed write, goes out ahead of the next event, and is reported lost if the sink is destroyed
 * first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/analytics/analytics.h"
#include "platform/analytics/json_lines_analytics_sink.h"
#include "platform/analytics/recording_analytics_sink.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/storage/data_folder.h"
#include "support/temp_folder.h"

namespace {
// A final newline adds no empty entry, so "a\nb\n" gives two lines. A last line without a newline
// still counts.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The last argument turns exceptions off: malformed text gives a discarded value, so a bad line
// fails a check instead of throwing out of the test.
nlohmann::json parsed(const std::string& line) {
    return nlohmann::json::parse(line, nullptr, false);
}
}  // namespace

TEST(JsonLinesAnalyticsSink, WritesOneParseableLinePerEventWithExactlyTheFields) {
    TempFolder folder;
    const std::string path = folder.file("data/analytics.jsonl");
    {
        // The inner scope destroys the sink before the file is read back.
        JsonLinesAnalyticsSink sink(path);
        sink.gameStarted("3");
        sink.gameFinished(true, 12.0f, "3");
        sink.gameFinished(false, 0.0f, "4");
    }
    const auto lines = linesOf(readRawFile(path));
    ASSERT_EQ(lines.size(), 3u);
    const nlohmann::json expected[] = {
        {{"event", "game_started"}, {"levelNumber", "3"}},
        {{"event", "game_finished"}, {"levelNumber", "3"}, {"levelComplete", true}, {"score", 12.0}},
        {{"event", "game_finished"}, {"levelNumber", "4"}, {"levelComplete", false}, {"score", 0.0}},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json line = parsed(lines[i]);
        EXPECT_EQ(line, expected[i]) << lines[i];
    }
    // The JSON library treats 12 and 12.0 as equal, so the comparison above cannot tell the two
    // types apart.
    EXPECT_TRUE(parsed(lines[1])["score"].is_number_float()) << "the score is a float, not an int";
    EXPECT_TRUE(parsed(lines[0])["levelNumber"].is_string());
}

TEST(JsonLinesAnalyticsSink, AppendsAfterWhatTheFileHeld) {
    TempFolder folder;
    const std::string path = folder.file("analytics.jsonl");
    struct Case {
        const char* name;
        std::string before;
    };
    const Case cases[] = {
        {"a whole line", "{\"event\":\"game_started\",\"levelNumber\":\"1\"}\n"},
        {"a line cut short", "{\"event\":\"game_sta"},
    };
    for (const Case& c : cases) {
        writeRawFile(path, c.before);
        JsonLinesAnalyticsSink(path).gameStarted("2");
        const std::string text = readRawFile(path);
        EXPECT_EQ(text.rfind(c.before, 0), 0u) << c.name << ": the old content is kept";
        const auto lines = linesOf(text);
        // After the cut-off text the sink has to start a new line first. Otherwise its event would
        // be glued to the fragment and there would be one unparseable line.
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_EQ(parsed(lines[1])["levelNumber"], "2") << c.name << ": our line stands on its own";
    }
}

TEST(JsonLinesAnalyticsSink, TextThatIsNotUtf8IsWrittenWithoutThrowing) {
    TempFolder folder;
    const std::string path = folder.file("analytics.jsonl");
    // The byte 0xff never occurs in UTF-8, and the JSON library throws by default when asked to
    // write such a string. The explicit length covers both bytes.
    JsonLinesAnalyticsSink(path).gameStarted(std::string("1\xff", 2));
    const auto lines = linesOf(readRawFile(path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(parsed(lines[0]).is_discarded());
}

TEST(JsonLinesAnalyticsSink, FileThatCannotBeWrittenGivesOneErrorAndTheGameGoesOn) {
    TempFolder folder;
    writeRawFile(folder.file("plain-file"), "x");
    std::filesystem::create_directories(folder.file("a-folder"));
    // The first path names a folder and the second leads through a plain file, so neither can be
    // opened for writing.
    const std::string paths[] = {folder.file("a-folder"), folder.file("plain-file/analytics.jsonl"), ""};
    for (const std::string& path : paths) {
        LogCapture log;
        JsonLinesAnalyticsSink sink(path);
        sink.gameStarted("5");
        ASSERT_EQ(log.errors().size(), 1u) << path;
        EXPECT_NE(log.errors()[0].find("\"" + path + "\""), std::string::npos) << log.errors()[0];
        // A failed event is kept for a later try, not dropped.
        EXPECT_EQ(sink.pendingCount(), 1u);
    }
}

TEST(JsonLinesAnalyticsSink, EventThatFailedIsWrittenFirstByTheNextOne) {
    TempFolder folder;
    const std::string blocker = folder.file("data");
    writeRawFile(blocker, "in the way");
    const std::string path = blocker + "/analytics.jsonl";
    LogCapture log;
    JsonLinesAnalyticsSink sink(path);
    sink.gameStarted("7");
    EXPECT_EQ(log.errors().size(), 1u);

    std::filesystem::remove(blocker);
    // With the blocker gone, this call writes the waiting start event and then its own, which
    // keeps the file in the order the events happened.
    sink.gameFinished(false, 2.0f, "7");
    EXPECT_EQ(log.errors().size(), 1u) << "no new error";
    EXPECT_EQ(sink.pendingCount(), 0u);
    const auto lines = linesOf(readRawFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(parsed(lines[0])["event"], "game_started");
    EXPECT_EQ(parsed(lines[1])["event"], "game_finished");
}

TEST(JsonLinesAnalyticsSink, EventsStillUnwrittenAtTheEndAreReportedLost) {
    TempFolder folder;
    std::filesystem::create_directories(folder.file("a-folder"));
    // Declared outside the sink's scope so that it also catches what the sink logs while being
    // destroyed.
    LogCapture log;
    {
        JsonLinesAnalyticsSink sink(folder.file("a-folder"));
        sink.gameStarted("1");
        sink.gameFinished(true, 3.0f, "1");
    }
    // One error for each of the two failed writes, and a third from the destructor that gives the
    // number of lost events.
    ASSERT_EQ(log.errors().size(), 3u);
    EXPECT_NE(log.errors()[2].find("2 event(s)"), std::string::npos) << log.errors()[2];
    EXPECT_NE(log.errors()[2].find("lost"), std::string::npos) << log.errors()[2];
}

TEST(JsonLinesAnalyticsSink, DefaultFileIsInTheDataFolder) {
    EXPECT_EQ(JsonLinesAnalyticsSink::defaultPath("/tmp/herding-data"), "/tmp/herding-data/analytics.jsonl");
    EXPECT_EQ(JsonLinesAnalyticsSink::defaultPath(""), "");
}

TEST(Analytics, SceneRecordsUntilASinkIsAttached) {
    Scene scene;
    Analytics& analytics = scene.service<Analytics>();
    analytics.gameStarted("3");

    RecordingAnalyticsSink attached;
    analytics.attach(attached);
    analytics.gameFinished(true, 12.0f, "3");
    analytics.detach();
    analytics.gameStarted("4");

    // An event goes to one place only: the finish went to the attached sink and is absent here,
    // while the starts before attach and after detach were recorded.
    EXPECT_EQ(analytics.recording().events(),
              (std::vector<AnalyticsEvent>{AnalyticsEvent::started("3"), AnalyticsEvent::started("4")}));
    EXPECT_EQ(attached.events(), (std::vector<AnalyticsEvent>{AnalyticsEvent::finished(true, 12.0f, "3")}));
}
