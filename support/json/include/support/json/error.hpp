#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace support::json {

// The reader's failure codes. Their texts reach users inside request errors,
// so they are fixed word for word.
enum class ErrorCode {
  Message,  // a data error raised while matching a value to a record
  EofWhileParsingList,
  EofWhileParsingObject,
  EofWhileParsingString,
  EofWhileParsingValue,
  ExpectedColon,
  ExpectedListCommaOrEnd,
  ExpectedObjectCommaOrEnd,
  ExpectedSomeIdent,
  ExpectedSomeValue,
  ExpectedDoubleQuote,
  InvalidEscape,
  InvalidNumber,
  NumberOutOfRange,
  InvalidUnicodeCodePoint,
  ControlCharacterWhileParsingString,
  KeyMustBeAString,
  LoneLeadingSurrogateInHexEscape,
  TrailingComma,
  TrailingCharacters,
  UnexpectedEndOfHexEscape,
  RecursionLimitExceeded,
};

// Syntax and Eof both mean "not well-formed JSON"; Data means well-formed but
// not fitting the record; Io means the text could not be read at all.
enum class Category { Io, Syntax, Data, Eof };

std::string_view error_code_text(ErrorCode code);
Category error_code_category(ErrorCode code);

struct Error {
  Category category = Category::Data;
  ErrorCode code = ErrorCode::Message;
  std::string message;
  // 1-based line; 0 when no position is known yet. The column counts bytes
  // since the last line feed.
  std::size_t line = 0;
  std::size_t column = 0;

  static Error syntax(ErrorCode code, std::size_t line, std::size_t column);
  static Error data(std::string message);

  bool is_syntax() const { return category == Category::Syntax || category == Category::Eof; }
  bool has_position() const { return line != 0; }

  // "{message}" or "{message} at line {line} column {column}".
  std::string display() const;
};

}  // namespace support::json
