#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/character_set.hpp"
#include "platform/sim/desktop.hpp"
#include "platform/url.hpp"

namespace platform::sim {
namespace {

PasteboardItem item(std::string_view type, std::string_view data) {
  PasteboardItem out;
  out.setDataForType(PasteboardData(data.begin(), data.end()), type);
  return out;
}

TEST(FileUrlTest, PathsOfFileUrls) {
  struct Case {
    std::u16string text;
    bool valid;
    bool file;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {u"file:///Users/me/Report%202024.pdf", true, true, "/Users/me/Report 2024.pdf"},
      {u"file://localhost/private/tmp/", true, true, "/private/tmp"},
      {u"FiLe:///", true, true, "/"},
      {u"file:/etc/hosts", true, true, "/etc/hosts"},
      {u"file:///tmp/caf%C3%A9.txt?x=1#top", true, true, "/tmp/caf\xc3\xa9.txt"},
      {u"file:///a%2Fb", true, true, "/a/b"},
      {u"file://server", true, true, ""},
      {u"file:///bad%FFbyte", true, true, std::nullopt},
      {u"https://example.com/page.html", true, false, "/page.html"},
      {u"/tmp/relative", true, false, "/tmp/relative"},
      {u"file:///tmp/a b", false, false, std::nullopt},
      {u"file:///tmp/caf\u00e9", false, false, std::nullopt},
      {u"file:///broken%2", false, false, std::nullopt},
      {u"file:///broken%zz", false, false, std::nullopt},
      {u"", true, false, ""},
  };
  for (const auto& c : cases) {
    auto url = URL::withString(c.text);
    ASSERT_EQ(url.has_value(), c.valid) << utf8FromUtf16(c.text);
    if (!url) continue;
    EXPECT_EQ(url->isFileURL(), c.file) << utf8FromUtf16(c.text);
    EXPECT_EQ(url->path(), c.path) << utf8FromUtf16(c.text);
  }
}

TEST(CharacterSetTest, TrimsWhitespaceAndNewlinesAtBothEnds) {
  EXPECT_EQ(
      trimmingWhitespaceAndNewlines(u" \t\n\v\f\r\u0085\u00a0\u1680x y\u2000\u200a\u2028\u2029\u202f\u205f\u3000"),
      u"x y");
  EXPECT_EQ(trimmingWhitespaceAndNewlines(u"\u200b\ufeff"), u"\u200b\ufeff");  // format characters stay
  EXPECT_EQ(trimmingWhitespaceAndNewlines(u"\u1fff\u200b"), u"\u1fff\u200b");
  EXPECT_TRUE(trimmingWhitespaceAndNewlines(u"  \r\n ").empty());
}

// A provider that notes what it was sent and answers with a fixed error text.
class RecordingProvider final : public ServicesProvider {
 public:
  std::vector<std::string> seen;
  std::string answer;

  void sendText(Pasteboard& pboard, std::string_view userData, std::string* error) override {
    auto text = pboard.stringForType(NSPasteboardTypeString);
    seen.push_back("text:" + std::string(userData) + ":" + (text ? utf8FromUtf16(*text) : "(none)"));
    if (error) *error = answer;
  }
  void sendFiles(Pasteboard& pboard, std::string_view userData, std::string* error) override {
    seen.push_back("files:" + std::string(userData) + ":" + std::to_string(pboard.pasteboardItems().size()));
    if (error) *error = answer;
  }
};

TEST(SimApplicationTest, ServicesMessagesReachTheProviderWithTheirOwnPasteboard) {
  Desktop desktop;
  Application& app = desktop.services().application;
  SimApplication& sim = desktop.application();
  EXPECT_FALSE(app.sharedApplicationExists());
  EXPECT_FALSE(sim.performService("sendText", {item(NSPasteboardTypeString, "x")}, "").delivered);

  auto provider = std::make_shared<RecordingProvider>();
  sim.setSharedApplicationExists(true);
  app.setServicesProvider(provider);
  app.updateDynamicServices();
  EXPECT_TRUE(app.sharedApplicationExists());
  EXPECT_TRUE(sim.hasServicesProvider());
  EXPECT_EQ(sim.dynamicServicesUpdates(), 1);

  // The first item's string is the pasteboard's; the general pasteboard is
  // not involved.
  auto answer =
      sim.performService("sendText", {item("public.html", "<b>"), item(NSPasteboardTypeString, "second")}, "data");
  EXPECT_TRUE(answer.delivered);
  EXPECT_EQ(answer.error, std::nullopt);
  answer = sim.performService("sendText", {item(NSPasteboardTypeString, "h\xc3\xa9"), item("x", "y")}, "");
  EXPECT_EQ(desktop.services().pasteboard.changeCount(), 0);

  provider->answer = "refused";
  EXPECT_EQ(sim.performService("sendFiles", {item("a", "1"), item("b", "2")}, "u").error, "refused");
  answer = sim.performService("sendFiles", {}, "", /*withErrorSlot=*/false);
  EXPECT_TRUE(answer.delivered);
  EXPECT_EQ(answer.error, std::nullopt);
  EXPECT_FALSE(sim.performService("sendMail", {}, "").delivered);
  EXPECT_EQ(provider->seen, (std::vector<std::string>{"text:data:(none)", "text::h\xc3\xa9", "files:u:2", "files::0"}));

  // A reset takes the application object away; the provider stays with the
  // module that set it.
  desktop.reset();
  EXPECT_FALSE(app.sharedApplicationExists());
  EXPECT_EQ(sim.dynamicServicesUpdates(), 0);
  EXPECT_TRUE(sim.hasServicesProvider());
  app.setServicesProvider(nullptr);
  EXPECT_FALSE(sim.performService("sendText", {}, "").delivered);
}

}  // namespace
}  // namespace platform::sim
