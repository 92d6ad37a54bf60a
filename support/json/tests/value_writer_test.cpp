#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "support/json/reader.hpp"
#include "support/json/value_builder.hpp"
#include "support/json/writer.hpp"

namespace support::json {
namespace {

TEST(Writer, CompactWithEscapes) {
  Value v = Object{{"text", "q\"b\\s\b\f\n\r\t\x01\x1f\x7f/\xc3\xa9"},
                   {"list", Array{Value(), true, false, 1, -2, 2.5}},
                   {"empty", Object{}}};
  EXPECT_EQ(write(v).value(), R"({"text":"q\"b\\s\b\f\n\r\t\u0001\u001f)"
                              "\x7f/\xc3\xa9"
                              R"(","list":[null,true,false,1,-2,2.5],"empty":{}})");
}

// Every byte that needs an escape is found wherever it sits in a long text,
// and bytes of 0x20 and above, UTF-8 included, stay as they are.
TEST(Writer, EscapesAtEveryPositionOfLongTexts) {
  const std::string specials[] = {"\"", "\\", "\n", "\x01", "\x1f", " ", "\x7f", "\xc3\xa9", "\xff"};
  const auto reference = [](std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += ch;
      } else if (c == '\n') {
        out += "\\n";
      } else if (c < 0x20) {
        const char hex[] = "0123456789abcdef";
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
      } else {
        out += ch;
      }
    }
    return out + "\"";
  };
  for (const std::string& special : specials) {
    for (std::size_t at = 0; at <= 40; ++at) {
      std::string text(40, 'a');
      text.insert(at, special);
      const Value value(text);
      EXPECT_EQ(write(value).value(), reference(text)) << at;
      EXPECT_EQ(written_size(value).value(), reference(text).size()) << at;
    }
  }
}

TEST(Writer, WrittenSizeIsTheLengthOfTheText) {
  const Value values[] = {
      Value(),
      Value(Object{}),
      Value(Array{}),
      Value(Object{{"text", "q\"b\\s\b\f\n\r\t\x01\x1f\x7f/\xc3\xa9"},
                   {"list", Array{Value(), true, false, 0, 1, -2, 2.5, 1e300, -0.0, 18446744073709551615ULL}},
                   {"nested", Object{{"a", Array{Object{{"b", Array{}}}}}}}}),
  };
  for (const Value& value : values) {
    EXPECT_EQ(written_size(value).value(), write(value).value().size());
  }
  EXPECT_FALSE(written_size(Array{std::numeric_limits<double>::infinity()}).has_value());
}

TEST(Writer, MallocedTextIsTheWrittenTextEndingInNul) {
  std::string longText(100000, 'x');
  longText[5000] = '\n';  // an escape far into a text that outgrows the first storage
  const Value values[] = {
      Value(Object{}),
      Value(Array{}),
      Value(Object{{"text", "q\"b\\s\x01/\xc3\xa9"}, {"list", Array{Value(), true, 0, -2, 2.5, Object{}}}}),
      Value(Array{longText, Object{{longText, longText}}}),
  };
  for (const Value& value : values) {
    auto written = write_malloced(value).value();
    ASSERT_NE(written.text, nullptr);
    EXPECT_EQ(std::string(written.text, written.size), write(value).value());
    EXPECT_EQ(written.text[written.size], '\0');
    std::free(written.text);
  }
  EXPECT_FALSE(write_malloced(Array{1, std::numeric_limits<double>::quiet_NaN()}).has_value());
}

// A document given piece by piece: commas between members and items at
// every level, a key and a text to escape, numbers of each kind, a Value
// given whole.
const Value& piecesDocument() {
  static const Value document = Object{{"q\"k", "line\nend"},
                                       {"list", Array{Value(), true, false, -3, 2.5, Object{}, Array{}}},
                                       {"inner", Object{{"a", 0}, {"b", Array{"x", Object{{"c", 1e21}}}}}},
                                       {"whole", Object{{"z", Array{1, "two"}}}}};
  return document;
}

template <class Writer>
void givePieces(Writer& w) {
  w.begin_object();
  w.key("q\"k");
  w.string("line\nend");
  w.key("list");
  w.begin_array();
  w.null();
  w.boolean(true);
  w.boolean(false);
  w.integer(-3);
  EXPECT_TRUE(w.value(2.5));
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.end_array();
  w.key("inner");
  w.begin_object();
  w.key("a");
  w.integer(0);
  w.key("b");
  w.begin_array();
  w.string("x");
  w.begin_object();
  w.key("c");
  EXPECT_TRUE(w.value(1e21));
  w.end_object();
  w.end_array();
  w.end_object();
  w.key("whole");
  EXPECT_TRUE(w.value(*piecesDocument().find("whole")));
  w.end_object();
}

// The text goes after what the string held, and is there once the writer is
// gone; it is the text `write` gives for the same value.
TEST(TextWriter, PiecesGiveTheTextOfTheSameValue) {
  std::string out = "kept:";
  {
    TextWriter w(out);
    givePieces(w);
  }
  EXPECT_EQ(out, "kept:" + write(piecesDocument()).value());
}

TEST(ValueBuilder, PiecesGiveTheSameValue) {
  ValueBuilder b;
  givePieces(b);
  EXPECT_EQ(b.take(), piecesDocument());
}

TEST(TextWriter, NumbersThatAreNotFiniteFail) {
  std::string out;
  TextWriter w(out);
  w.begin_array();
  EXPECT_FALSE(w.value(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(w.value(Array{std::numeric_limits<double>::quiet_NaN()}));
}

TEST(Writer, WrittenJsonIsPutOutAsItStands) {
  const Value value = Object{{"b", Array{WrittenJson{R"({"z":1,"a":[true]})"}, 2}}, {"a", WrittenJson{"null"}}};
  const std::string expected = R"({"b":[{"z":1,"a":[true]},2],"a":null})";
  EXPECT_EQ(write(value).value(), expected);
  EXPECT_EQ(written_size(value).value(), expected.size());
  auto malloced = write_malloced(value).value();
  EXPECT_EQ(std::string(malloced.text, malloced.size), expected);
  std::free(malloced.text);
  // Text already written is not reordered: only the object around it is.
  EXPECT_EQ(write(value, {.sort_keys = true}).value(), R"({"a":null,"b":[{"z":1,"a":[true]},2]})");
}

TEST(Writer, SortedKeysAtEveryLevel) {
  Value v = Object{{"b", Object{{"z", 1}, {"a", 2}}}, {"a", Array{Object{{"y", 1}, {"x", 2}}}}};
  EXPECT_EQ(write(v, {.sort_keys = true}).value(), R"({"a":[{"x":2,"y":1}],"b":{"a":2,"z":1}})");
  EXPECT_EQ(write(v).value(), R"({"b":{"z":1,"a":2},"a":[{"y":1,"x":2}]})");
}

TEST(Writer, DoublesRoundTripInTheirShortestForm) {
  for (double d : {3.0, 0.1, -0.0, 1e21, 123.456, 5e-324, 1.7976931348623157e308}) {
    const std::string text = format_double(d);
    auto back = parse(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(back->as_number().as_double(), d) << text;
  }
  EXPECT_EQ(format_double(3.0), "3");
  EXPECT_EQ(format_double(0.1), "0.1");
}

TEST(Writer, RefusesNonFiniteNumbersAnywhere) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    Value nested = Object{{"a", Array{1, Object{{"b", bad}}}}};
    auto r = write(nested);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), WriteError::NonFiniteNumber);
  }
}

TEST(Value, ReadWriteRoundTrip) {
  const std::string text = R"({"a":[1,-1,1.5,"x",true,null,{}],"b":{"c":"d"}})";
  auto v = parse(text);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(write(*v).value(), text);
}

TEST(Object, LargeObjectsKeepOrderAndFindEveryKey) {
  Object o;
  for (int i = 0; i < 100; ++i) o.insert_or_assign("k" + std::to_string(99 - i), i);
  o.insert_or_assign("k50", "replaced");
  ASSERT_EQ(o.size(), 100u);
  EXPECT_EQ(o.begin()->first, "k99");
  for (int i = 0; i < 100; ++i) ASSERT_NE(o.find("k" + std::to_string(i)), nullptr);
  EXPECT_EQ(o.find("k50")->as_string(), "replaced");
  EXPECT_TRUE(o.erase("k99"));
  EXPECT_EQ(o.begin()->first, "k98");
  EXPECT_EQ(o.find("k99"), nullptr);
  Object copy = o;
  EXPECT_EQ(copy, o);
  EXPECT_NE(copy.find("k0"), nullptr);
}

// Building a member in place gives what inserting it does, below and above
// the size at which an object starts to index its keys.
TEST(Object, EmplaceActsAsInsertOrAssign) {
  for (int count : {3, 40}) {
    Object inserted;
    Object emplaced;
    for (int i = 0; i < count; ++i) {
      const std::string key = "k" + std::to_string(count - i);
      inserted.insert_or_assign(key, Array{i, "text"});
      emplaced.emplace(key, Array{i, "text"});
    }
    inserted.insert_or_assign("k2", nullptr);
    emplaced.emplace("k2");  // no arguments: null
    inserted.insert_or_assign("last", "value");
    EXPECT_EQ(emplaced.emplace("last", "value").as_string(), "value");
    EXPECT_EQ(emplaced, inserted) << count;
    EXPECT_EQ(write(emplaced).value(), write(inserted).value());
    for (const auto& [key, value] : inserted) EXPECT_EQ(*emplaced.find(key), value) << key;
  }
}

TEST(Value, IntegersCompareByValue) {
  EXPECT_EQ(Value(5), Value(5u));
  EXPECT_NE(Value(-5), Value(5u));
}

}  // namespace
}  // namespace support::json
