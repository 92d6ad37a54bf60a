// What the record reader fills in: aliases, absent versus present fields,
// array forms, fixed values of fields left out, the any-JSON field, and the
// nesting limit's boundary.

#include <gtest/gtest.h>

#include <string>

#include "record_reader_test_records.hpp"

namespace record_reader_test {
namespace {

TEST(RecordReaderValues, SmallestObjectLeavesEveryOptionalFieldAbsent) {
  auto doc = read_doc(R"({"version":"1"})");
  ASSERT_TRUE(doc) << doc.error().error.display();
  EXPECT_EQ(doc->version, "1");
  EXPECT_FALSE(doc->comment);
  EXPECT_FALSE(doc->label);
  EXPECT_FALSE(doc->pair);
  EXPECT_FALSE(doc->singles);
  EXPECT_FALSE(doc->action);
  EXPECT_FALSE(doc->loose);
  EXPECT_FALSE(doc->big);
  EXPECT_FALSE(doc->stage);
}

TEST(RecordReaderValues, EveryFieldInObjectForm) {
  auto doc = read_doc(R"( {
    "stage": "start", "big": 18446744073709551615, "loose": {"on": false, "count": 0},
    "action": "deny", "singles": [{"name": ""}, ["x"]], "couple": {"second": 65535, "first": 1},
    "label": " ", "version": "", "_comment": {"k": [null, 1.5, true]}
  } )");
  ASSERT_TRUE(doc) << doc.error().error.display();
  EXPECT_EQ(doc->version, "");
  ASSERT_TRUE(doc->label);
  EXPECT_EQ(doc->label->text(), " ");
  ASSERT_TRUE(doc->pair);  // filled through its alias
  EXPECT_EQ(doc->pair->first.get(), 1);
  EXPECT_EQ(doc->pair->second.get(), 65535);
  EXPECT_EQ(doc->pair->mode, Mode::Fast);  // its value when left out
  ASSERT_TRUE(doc->singles);
  ASSERT_EQ(doc->singles->size(), 2u);
  EXPECT_EQ((*doc->singles)[0].name, "");
  EXPECT_EQ((*doc->singles)[1].name, "x");
  EXPECT_EQ(doc->action, Action::Deny);
  ASSERT_TRUE(doc->loose);
  EXPECT_EQ(doc->loose->on, false);  // present and false, not absent
  EXPECT_EQ(doc->loose->count, 0u);
  EXPECT_EQ(doc->big, 18446744073709551615u);
  EXPECT_EQ(doc->stage, Stage::Start);
  ASSERT_TRUE(doc->comment);
  EXPECT_EQ(*doc->comment,
            Value(support::json::Object{{"k", Value(support::json::Array{Value(), Value(1.5), Value(true)})}}));
}

TEST(RecordReaderValues, EscapedKeysAndSpellingsAreDecodedBeforeComparing) {
  auto doc = read_doc(R"({"vers\u0069on":"1","action":"\u0061llow","pair":[1,2,"r\u0061pid"]})");
  ASSERT_TRUE(doc) << doc.error().error.display();
  EXPECT_EQ(doc->action, Action::Allow);
  EXPECT_EQ(doc->pair->mode, Mode::Fast);
}

TEST(RecordReaderValues, CommentKeepsNullAsPresent) {
  for (const char* text : {R"({"_comment":null,"version":"1"})", R"([null,"1"])"}) {
    auto doc = read_doc(text);
    ASSERT_TRUE(doc) << text << ": " << doc.error().error.display();
    ASSERT_TRUE(doc->comment) << text;
    EXPECT_TRUE(doc->comment->is_null()) << text;
  }
}

TEST(RecordReaderValues, ArrayFormStopsAfterTheLastRequiredPosition) {
  auto doc = read_doc(R"([7, "1", "a", [3, 4, "slow"]])");
  ASSERT_TRUE(doc) << doc.error().error.display();
  EXPECT_TRUE(doc->comment->is_number());
  EXPECT_EQ(doc->version, "1");
  EXPECT_EQ(doc->label->text(), "a");
  EXPECT_EQ(doc->pair->second.get(), 4);
  EXPECT_EQ(doc->pair->mode, Mode::Slow);
  EXPECT_FALSE(doc->singles);
  EXPECT_FALSE(doc->stage);
}

TEST(RecordReaderValues, RecordWithoutRequiredFieldsAcceptsEmptyForms) {
  for (const char* text : {R"({"version":"1","loose":[]})", R"({"version":"1","loose":{}})"}) {
    auto doc = read_doc(text);
    ASSERT_TRUE(doc) << text << ": " << doc.error().error.display();
    ASSERT_TRUE(doc->loose) << text;
    EXPECT_FALSE(doc->loose->on);
    EXPECT_FALSE(doc->loose->count);
  }
}

TEST(RecordReaderValues, EmptyListIsPresent) {
  auto doc = read_doc(R"({"version":"1","singles":[]})");
  ASSERT_TRUE(doc) << doc.error().error.display();
  ASSERT_TRUE(doc->singles);
  EXPECT_TRUE(doc->singles->empty());
}

TEST(RecordReaderValues, NestingLimitCountsTheRecordAsFirstLevel) {
  // The document is level 1, so 126 arrays inside the comment reach level 127.
  const std::string ok = "{\"_comment\":" + std::string(126, '[') + std::string(126, ']') + ",\"version\":\"1\"}";
  EXPECT_TRUE(read_doc(ok));
  const std::string deep = "{\"_comment\":" + std::string(127, '[') + std::string(127, ']') + ",\"version\":\"1\"}";
  auto failed = read_doc(deep);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().error.message, "recursion limit exceeded");
}

}  // namespace
}  // namespace record_reader_test
