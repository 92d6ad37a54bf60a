#include "support/json/writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "plain_run.hpp"

namespace support::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Where the compact text goes: into a string (detail::TextSink), into storage
// from std::malloc, or only counted. All walk the value the same way, so a
// counted size is the written size.

// Writes into storage from std::malloc that grows by std::realloc, which can
// move a large block by remapping its pages instead of copying them. Running
// out of memory ends the write with std::bad_alloc.
class MallocSink {
 public:
  MallocSink() = default;
  MallocSink(const MallocSink&) = delete;
  MallocSink& operator=(const MallocSink&) = delete;
  ~MallocSink() { std::free(data_); }

  // The text, NUL-terminated, now owned by the caller.
  MallocedText release() {
    *room(1) = '\0';
    MallocedText out{data_, used_};
    data_ = nullptr;
    return out;
  }

  void put(char c) {
    *room(1) = c;
    ++used_;
  }
  void put(std::string_view text) {
    if (text.empty()) return;  // an empty view may have no storage at all
    std::memcpy(room(text.size()), text.data(), text.size());
    used_ += text.size();
  }
  void put_quoted(std::string_view text) { put_between('"', text, '"'); }
  void put_key(std::string_view key) {
    char* at = put_between('"', key, '"');
    at[key.size() + 2] = ':';
    ++used_;
  }

 private:
  // The text and both marks; answers where the opening mark went, with room
  // for one byte more.
  char* put_between(char open, std::string_view text, char close) {
    char* at = room(text.size() + 3);
    at[0] = open;
    if (!text.empty()) std::memcpy(at + 1, text.data(), text.size());
    at[text.size() + 1] = close;
    used_ += text.size() + 2;
    return at;
  }

  char* room(std::size_t more) {
    if (capacity_ - used_ < more) grow(more);
    return data_ + used_;
  }

  void grow(std::size_t more) {
    const std::size_t capacity = std::max(2 * capacity_, used_ + more + 256);
    void* moved = std::realloc(data_, capacity);
    if (!moved) throw std::bad_alloc();
    data_ = static_cast<char*>(moved);
    capacity_ = capacity;
  }

  char* data_ = nullptr;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
};

struct CountingSink {
  std::size_t size = 0;
  void put(char) { ++size; }
  void put(std::string_view text) { size += text.size(); }
  void put_quoted(std::string_view text) { size += text.size() + 2; }
  void put_key(std::string_view key) { size += key.size() + 3; }
};

std::string_view escape_of(unsigned char c, char (&buffer)[6]) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      buffer[0] = '\\';
      buffer[1] = 'u';
      buffer[2] = '0';
      buffer[3] = '0';
      buffer[4] = kHex[c >> 4];
      buffer[5] = kHex[c & 0xF];
      return std::string_view(buffer, 6);
  }
}

bool needs_escape(std::string_view text) { return detail::plain_run_length(text) != text.size(); }

// Nearly every text goes out as it is, in one piece; the others in runs
// between their escapes.
template <class Sink>
void put_quoted(Sink& sink, std::string_view text) {
  if (!needs_escape(text)) {
    sink.put_quoted(text);
    return;
  }
  sink.put('"');
  std::size_t run = 0;
  for (std::size_t i = detail::plain_run_length(text); i < text.size();
       i = run + detail::plain_run_length(text.substr(run))) {
    char buffer[6];
    sink.put(text.substr(run, i - run));
    sink.put(escape_of(static_cast<unsigned char>(text[i]), buffer));
    run = i + 1;
  }
  sink.put(text.substr(run));
  sink.put('"');
}

template <class Integer>
void put_integer(auto& sink, Integer value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  sink.put(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

template <class Sink>
bool put_number(Sink& sink, const Number& n) {
  switch (n.kind) {
    case Number::Kind::U64:
      put_integer(sink, n.u);
      return true;
    case Number::Kind::I64:
      put_integer(sink, n.i);
      return true;
    case Number::Kind::F64: {
      if (!std::isfinite(n.f)) return false;
      char buffer[64];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, n.f).ptr;
      sink.put(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
      return true;
    }
  }
  return false;
}

template <class Sink>
bool put_value(Sink& sink, const Value& value, const WriteOptions& options);

// A member's key and the colon after it.
template <class Sink>
void put_key(Sink& sink, std::string_view key) {
  if (needs_escape(key)) {
    put_quoted(sink, key);
    sink.put(':');
  } else {
    sink.put_key(key);
  }
}

template <class Sink>
bool put_member(Sink& sink, const Object::Member& member, const WriteOptions& options) {
  put_key(sink, member.first);
  return put_value(sink, member.second, options);
}

template <class Sink>
bool put_object(Sink& sink, const Object& object, const WriteOptions& options) {
  sink.put('{');
  bool first = true;
  const auto each = [&](const Object::Member& member) {
    if (!first) sink.put(',');
    first = false;
    return put_member(sink, member, options);
  };
  if (options.sort_keys) {
    std::vector<const Object::Member*> members;
    members.reserve(object.size());
    for (const auto& m : object) members.push_back(&m);
    std::stable_sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* m : members) {
      if (!each(*m)) return false;
    }
  } else {
    for (const auto& m : object) {
      if (!each(m)) return false;
    }
  }
  sink.put('}');
  return true;
}

template <class Sink>
bool put_value(Sink& sink, const Value& value, const WriteOptions& options) {
  switch (value.kind()) {
    case Value::Kind::Null:
      sink.put("null");
      return true;
    case Value::Kind::Bool:
      // Two literal puts rather than one of either text: a put of a known
      // length is a few stores, one of a length chosen at run time a call.
      if (value.as_bool()) {
        sink.put("true");
      } else {
        sink.put("false");
      }
      return true;
    case Value::Kind::Number:
      return put_number(sink, value.as_number());
    case Value::Kind::String:
      put_quoted(sink, value.as_string());
      return true;
    case Value::Kind::Array: {
      sink.put('[');
      bool first = true;
      for (const auto& item : value.as_array()) {
        if (!first) sink.put(',');
        first = false;
        if (!put_value(sink, item, options)) return false;
      }
      sink.put(']');
      return true;
    }
    case Value::Kind::Object:
      return put_object(sink, value.as_object(), options);
    case Value::Kind::Written:
      sink.put(value.as_written().text);
      return true;
  }
  return false;
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  detail::TextSink sink(out);
  put_quoted(sink, text);
  sink.finish();
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_quoted(out, text);
  return out;
}

std::string format_double(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  return std::string(buf, end);
}

support::Result<std::string, WriteError> write(const Value& value, WriteOptions options) {
  std::string out;
  detail::TextSink sink(out);
  if (!put_value(sink, value, options)) return std::unexpected(WriteError::NonFiniteNumber);
  sink.finish();
  return out;
}

support::Result<MallocedText, WriteError> write_malloced(const Value& value) {
  try {
    MallocSink sink;
    if (!put_value(sink, value, WriteOptions{})) return std::unexpected(WriteError::NonFiniteNumber);
    return sink.release();
  } catch (const std::bad_alloc&) {
    return MallocedText{};
  }
}

void TextWriter::key(std::string_view key) {
  separate();
  put_key(sink_, key);
  after_value_ = false;
}

void TextWriter::integer(std::int64_t i) {
  separate();
  put_integer(sink_, i);
  after_value_ = true;
}

void TextWriter::string(std::string_view text) {
  separate();
  put_quoted(sink_, text);
  after_value_ = true;
}

bool TextWriter::value(const Value& value) {
  separate();
  after_value_ = true;
  return put_value(sink_, value, WriteOptions{});
}

support::Result<std::size_t, WriteError> written_size(const Value& value) {
  CountingSink sink;
  if (!put_value(sink, value, WriteOptions{})) return std::unexpected(WriteError::NonFiniteNumber);
  return sink.size;
}

}  // namespace support::json
