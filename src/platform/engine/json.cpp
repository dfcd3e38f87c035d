/*
 * Reads JSON text into a tree of Nodes that remember their lines, so that a reason can point into
 * the file. ParseFile loads the whole file and hands it to Parse, which runs nlohmann's SAX parser
 * over a CountingIt. That iterator moves a shared Cursor as the parser reads, and Builder asks the
 * Cursor for lines while it assembles the tree. The first problem stops the parse and comes back
 * as "file:line: reason" in the result.
 */
#include "platform/engine/json.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

namespace eng::json {

Node::Node() = default;
Node::~Node() = default;
Node::Node(const Node&) = default;
Node::Node(Node&&) noexcept = default;
Node& Node::operator=(const Node&) = default;
Node& Node::operator=(Node&&) noexcept = default;

// Members are searched in file order and Put does not refuse repeated keys, so of two alike the
// first is found.
const Node* Node::find(std::string_view key) const {
  for (auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

const char* Node::kindName() const {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a flag";
    case Kind::Number: return "a number";
    case Kind::String: return "a text";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
  }
  return "?";
}

namespace {

// Walks the text for nlohmann's lexer and remembers how far it has read, so the
// SAX handler can tell the line of each token it is handed.
struct Cursor {
  const char* begin;
  const char* pos;
  // Newlines before this point are already in `line`; Line() goes on from here to `pos`, so the
  // text is counted once however often it is asked.
  const char* counted;
  int line = 1;
  int Line() {
    for (; counted < pos; ++counted)
      if (*counted == '\n') ++line;
    return line;
  }
};

class CountingIt {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  CountingIt() = default;
  CountingIt(const char* p, Cursor* c) : p_(p), c_(c) {}
  reference operator*() const { return *p_; }
  CountingIt& operator++() {
    ++p_;
    // Copies of the iterator share one Cursor. Its position moves forward only, so a copy lagging
    // behind can't pull the line back.
    if (c_ && p_ > c_->pos) c_->pos = p_;
    return *this;
  }
  CountingIt operator++(int) {
    auto t = *this;
    ++*this;
    return t;
  }
  bool operator==(const CountingIt& o) const { return p_ == o.p_; }

 private:
  const char* p_ = nullptr;
  Cursor* c_ = nullptr;
};

// Keeps open containers on stack_ until they close. `{"a":[1]}` opens the object, notes key a,
// opens the array, puts 1 in it, and on closing moves the array into the object. stack_, keys_ and
// keyLines_ must grow and shrink together.
class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit Builder(Cursor& c) : c_(c) {}
  std::optional<Node> root;
  std::string error;
  int errorLine = 0;

  bool null() override { return Put(Node{}); }
  bool boolean(bool v) override {
    Node n;
    n.kind = Node::Kind::Bool;
    n.boolean = v;
    return Put(std::move(n));
  }
  // Whole numbers are held as doubles too, exact up to 2^53; `integral` keeps 1 apart from 1.0.
  bool number_integer(number_integer_t v) override { return Num(static_cast<double>(v), true); }
  bool number_unsigned(number_unsigned_t v) override { return Num(static_cast<double>(v), true); }
  bool number_float(number_float_t v, const string_t&) override { return Num(v, false); }
  bool string(string_t& v) override {
    Node n;
    n.kind = Node::Kind::String;
    n.text = std::move(v);
    return Put(std::move(n));
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return Open(Node::Kind::Object); }
  bool key(string_t& k) override {
    keys_.back() = std::move(k);
    keyLines_.back() = c_.Line();
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Node::Kind::Array); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error = ex.what();
    // nlohmann says "[json.exception.parse_error.101] parse error at line 3, column 5: ...":
    // the bracketed name means nothing to whoever edits the file.
    if (error.rfind("[json.exception.", 0) == 0)
      if (auto end = error.find("] "); end != std::string::npos) error = error.substr(end + 2);
    errorLine = c_.Line();
    return false;
  }

 private:
  bool Num(double v, bool integral) {
    // 1e999 reads as infinity, and nothing in a data file means that.
    if (!std::isfinite(v)) return Stop("a number too large to hold");
    Node n;
    n.kind = Node::Kind::Number;
    n.number = v;
    n.integral = integral;
    return Put(std::move(n));
  }
  bool Stop(std::string what) {
    error = std::move(what);
    errorLine = c_.Line();
    return false;
  }
  bool Open(Node::Kind k) {
    // Deeper trees are never meant, and every walk over them would recurse.
    if (stack_.size() >= kMaxDepth)
      return Stop("nested deeper than " + std::to_string(kMaxDepth) + " arrays and objects");
    Node n;
    n.kind = k;
    n.line = c_.Line();
    stack_.push_back(std::move(n));
    keys_.emplace_back();
    keyLines_.push_back(0);
    return true;
  }
  bool Close() {
    // Taken off the stack before Put is called, so that Put sees the parent on top and not the
    // container itself.
    Node n = std::move(stack_.back());
    stack_.pop_back();
    keys_.pop_back();
    keyLines_.pop_back();
    int line = n.line;
    return Put(std::move(n), line);
  }
  bool Put(Node n, int line = 0) {
    if (stack_.empty()) {
      n.line = line ? line : c_.Line();
      root = std::move(n);
      return true;
    }
    Node& top = stack_.back();
    if (top.kind == Node::Kind::Object) {
      // A member is reported at the line of its key.
      n.line = keyLines_.back();
      top.members.emplace_back(std::move(keys_.back()), std::move(n));
    } else {
      n.line = line ? line : c_.Line();
      top.items.push_back(std::move(n));
    }
    return true;
  }

  Cursor& c_;
  std::vector<Node> stack_;
  std::vector<std::string> keys_;
  std::vector<int> keyLines_;
};

}  // namespace

ParseResult Parse(std::string_view text, std::string_view fileName) {
  Cursor c{text.data(), text.data(), text.data()};
  Builder b(c);
  CountingIt first(text.data(), &c), last(text.data() + text.size(), nullptr);
  bool ok = nlohmann::json::sax_parse(first, last, &b);
  ParseResult r;
  // Both are tested: text left over after a complete value fails the parse when root is already
  // set.
  if (!ok || !b.root) {
    std::string msg = b.error.empty() ? "not valid JSON" : b.error;
    r.error = std::string(fileName) + ":" + std::to_string(b.errorLine ? b.errorLine : c.Line()) + ": " + msg;
    return r;
  }
  r.root = std::move(b.root);
  return r;
}

ParseResult ParseFile(const std::string& path, std::string_view shownName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ParseResult r;
    r.error = std::string(shownName) + ":0: cannot open the file";
    return r;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), shownName);
}

}  // namespace eng::json
