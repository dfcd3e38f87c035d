#pragma once
// A JSON tree that remembers the line of every value, so that scene, level and
// settings files can report `file:line: what` for mistakes found after parsing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::json {

// Arrays and objects nest at most this deep in any data file.
inline constexpr size_t kMaxDepth = 256;

struct Node {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  int line = 0;
  bool boolean = false;
  double number = 0;
  bool integral = false;  // written without a fraction or exponent
  std::string text;
  std::vector<Node> items;                            // Array
  std::vector<std::pair<std::string, Node>> members;  // Object, in file order

  // Defined out of line: inside the class, clang with libstdc++ cannot finish
  // std::pair<std::string, Node> while Node itself is incomplete.
  Node();
  ~Node();
  Node(const Node&);
  Node(Node&&) noexcept;
  Node& operator=(const Node&);
  Node& operator=(Node&&) noexcept;

  bool isNull() const { return kind == Kind::Null; }
  bool isBool() const { return kind == Kind::Bool; }
  bool isNumber() const { return kind == Kind::Number; }
  bool isString() const { return kind == Kind::String; }
  bool isArray() const { return kind == Kind::Array; }
  bool isObject() const { return kind == Kind::Object; }
  const Node* find(std::string_view key) const;
  const char* kindName() const;
};

struct ParseResult {
  std::optional<Node> root;
  std::string error;  // "file:line: what" when root is empty
};

ParseResult Parse(std::string_view text, std::string_view fileName);
// Reads and parses a file; a missing or unreadable file is an error too.
ParseResult ParseFile(const std::string& path, std::string_view shownName);

}  // namespace eng::json
