/*
 * Compiles the text of a rule into a tree once and evaluates that tree against a RuleContext for
 * each check. The Parser pulls tokens from the Lexer, holding one at a time in current_, and
 * builds nodes by operator precedence. The Evaluator walks the nodes and passes Values between
 * them, each either JSON or a snapshot, which is a DataReader with a path. Mistakes in the text
 * come back from Parse as a message and an offset; mistakes met while evaluating throw EvalError,
 * which Allows turns into a denial.
 */
#include "server/rules/rule_expression.h"

#include <cctype>
#include <cmath>

namespace server {

namespace {

enum class Op {
  kLiteral, kAuth, kNow, kQuery, kData, kNewData, kRoot, kVariable, kMember, kCall,
  kNot, kNegate, kOr, kAnd, kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual,
  kAdd, kSubtract, kMultiply, kDivide, kModulo,
};

enum class Method {
  kChild, kParent, kVal, kExists, kIsNumber, kIsString, kIsBoolean, kHasChildren, kHasChild,
  kBeginsWith, kEndsWith, kContains,
};

struct MethodInfo {
  const char* name;
  Method method;
  size_t arguments;
};

// The last number is the exact argument count, and ParseCall refuses a call with any other. A
// method added here also needs a case in the Evaluator, or calling it throws and the rule denies.
const MethodInfo kMethods[] = {
    {"child", Method::kChild, 1},        {"parent", Method::kParent, 0},
    {"val", Method::kVal, 0},            {"exists", Method::kExists, 0},
    {"isNumber", Method::kIsNumber, 0},  {"isString", Method::kIsString, 0},
    {"isBoolean", Method::kIsBoolean, 0}, {"hasChildren", Method::kHasChildren, 0},
    {"hasChild", Method::kHasChild, 1},  {"beginsWith", Method::kBeginsWith, 1},
    {"endsWith", Method::kEndsWith, 1},  {"contains", Method::kContains, 1},
};

struct BinaryInfo {
  const char* text;
  Op op;
  int precedence;
};

// A higher precedence binds tighter. Values start at 1 because ParseBinary(0) takes only operators
// above its floor. The two- and three-character equality forms share one Op, so they behave alike.
const BinaryInfo kBinaryOps[] = {
    {"||", Op::kOr, 1},        {"&&", Op::kAnd, 2},      {"==", Op::kEqual, 3},      {"===", Op::kEqual, 3},
    {"!=", Op::kNotEqual, 3},  {"!==", Op::kNotEqual, 3}, {"<", Op::kLess, 4},       {"<=", Op::kLessEqual, 4},
    {">", Op::kGreater, 4},    {">=", Op::kGreaterEqual, 4}, {"+", Op::kAdd, 5},     {"-", Op::kSubtract, 5},
    {"*", Op::kMultiply, 6},   {"/", Op::kDivide, 6},    {"%", Op::kModulo, 6},
};

}  // namespace

// The op decides which fields count: a is the only operand, the left side or the target of a
// member or call, and b is the right side. Evaluation borrows literal from here, so the tree must
// outlive the Values made from it.
struct RuleExpression::Node {
  Op op = Op::kLiteral;
  Method method = Method::kVal;
  json literal;
  std::string name;  // member or variable
  std::unique_ptr<Node> a, b;
  std::vector<std::unique_ptr<Node>> args;
  bool constantPath = false;  // child('a/b') with a literal: the path split once, here
  Segments path;
};

namespace {

using Node = RuleExpression::Node;

// Thrown when an operand has a kind the operation cannot take. It unwinds through ! and ||, so a
// failed part cannot be negated into a grant: !(auth.uid == 'x') denies a caller whose auth is
// null.
struct EvalError {};

struct Token {
  enum class Type { kEnd, kIdent, kNumber, kString, kOp } type;
  std::string text;
  double number = 0;
  size_t at = 0;
};

class Lexer {
 public:
  explicit Lexer(const std::string& text) : text_(text) {}

  // At the end of the text this succeeds with a kEnd token, so false means only that the text
  // could not be read.
  bool Next(Token* token, std::string* error) {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    token->at = pos_;
    if (pos_ >= text_.size()) {
      token->type = Token::Type::kEnd;
      token->text.clear();
      return true;
    }
    char c = text_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') return Identifier(token);
    if (std::isdigit(static_cast<unsigned char>(c))) return Number(token, error);
    if (c == '\'' || c == '"') return String(token, error);
    // The first match wins, so longer operators stand before their own prefixes; with < ahead of
    // <=, the text <= would split into < and a stray =. A lone =, & or | matches nothing and is an
    // error.
    static const char* ops[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||", "<", ">", "!",
                                "+",   "-",   "*",  "/",  "%",  "(",  ")",  ".",  ","};
    for (const char* op : ops) {
      size_t len = std::char_traits<char>::length(op);
      if (text_.compare(pos_, len, op) == 0) {
        pos_ += len;
        token->type = Token::Type::kOp;
        token->text = op;
        return true;
      }
    }
    *error = std::string("unexpected character '") + c + "'";
    return false;
  }

  size_t Position() const { return pos_; }

 private:
  static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

  bool Identifier(Token* token) {
    size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    token->type = Token::Type::kIdent;
    token->text = text_.substr(start, pos_ - start);
    return true;
  }

  bool Number(Token* token, std::string* error) {
    size_t start = pos_;
    while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) ++pos_;
    std::string digits = text_.substr(start, pos_ - start);
    char* end = nullptr;
    double value = std::strtod(digits.c_str(), &end);
    // The scan takes digits and dots, and strtod must use them all: 1.2.3 leaves .3 over and is
    // refused. Exponents are not read, so 1e5 becomes the number 1 followed by the name e5.
    if (*end != '\0') {
      *error = "bad number " + digits;
      return false;
    }
    token->type = Token::Type::kNumber;
    token->text = digits;
    token->number = value;
    return true;
  }

  bool String(Token* token, std::string* error) {
    char quote = text_[pos_++];
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != quote) {
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
        char e = text_[++pos_];
        // Only \n and \t have a special meaning; after any other escape the character stands for
        // itself, which is how a quote gets into a string of its own kind.
        out.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
      } else {
        out.push_back(text_[pos_]);
      }
      ++pos_;
    }
    if (pos_ >= text_.size()) {
      *error = "unterminated string";
      return false;
    }
    ++pos_;
    token->type = Token::Type::kString;
    token->text = std::move(out);
    return true;
  }

  const std::string& text_;
  size_t pos_ = 0;
};

std::unique_ptr<Node> MakeNode(Op op) {
  auto node = std::make_unique<Node>();
  node->op = op;
  return node;
}

class Parser {
 public:
  explicit Parser(const std::string& text) : lexer_(text) {}

  // The error pointer is written without a check and must not be null; errorAt may be.
  std::unique_ptr<Node> ParseAll(std::string* error, size_t* errorAt) {
    error_ = error;
    auto node = Advance() ? ParseBinary(0) : nullptr;
    // A complete expression followed by more tokens, as in "true false", is refused rather than
    // cut short.
    if (node && current_.type != Token::Type::kEnd) {
      Fail("unexpected '" + current_.text + "'");
      node = nullptr;
    }
    if (!node && errorAt) *errorAt = failAt_ == std::string::npos ? current_.at : failAt_;
    return node;
  }

 private:
  bool Advance() {
    if (lexer_.Next(&current_, error_)) return true;
    // The lexer had no token to give, so the error is placed where it stopped reading.
    current_.at = lexer_.Position();
    return false;
  }
  std::unique_ptr<Node> Fail(const std::string& message) {
    *error_ = message;
    return nullptr;
  }
  bool IsOp(const char* text) const { return current_.type == Token::Type::kOp && current_.text == text; }

  static const BinaryInfo* Binary(const Token& token) {
    if (token.type != Token::Type::kOp) return nullptr;
    for (const auto& info : kBinaryOps)
      if (token.text == info.text) return &info;
    return nullptr;
  }

  // Takes operators that bind tighter than minPrecedence. The right side is parsed with the
  // operator's own precedence as its floor, which makes equal operators group to the left: in 10 -
  // 4 - 3 the right side stops at the second minus, giving (10 - 4) - 3 = 3. In 1 + 2 * 3 the star
  // (6) exceeds the floor (5), so 2 * 3 becomes the right side.
  std::unique_ptr<Node> ParseBinary(int minPrecedence) {
    auto left = ParseUnary();
    while (left) {
      const BinaryInfo* info = Binary(current_);
      if (!info || info->precedence <= minPrecedence) break;
      if (!Advance()) return nullptr;
      auto right = ParseBinary(info->precedence);
      if (!right) return nullptr;
      auto node = MakeNode(info->op);
      node->a = std::move(left);
      node->b = std::move(right);
      left = std::move(node);
    }
    return left;
  }

  // Every nesting (operands, parentheses, arguments, unary operators) passes through here, so
  // this one bound keeps parsing and evaluation off a deep stack.
  std::unique_ptr<Node> ParseUnary() {
    if (nesting_ >= kMaxNesting) return Fail("expression nests too deeply");
    ++nesting_;
    auto node = ParseUnaryOperand();
    --nesting_;
    return node;
  }

  std::unique_ptr<Node> ParseUnaryOperand() {
    if (!IsOp("!") && !IsOp("-")) return ParsePostfix();
    auto node = MakeNode(current_.text == "!" ? Op::kNot : Op::kNegate);
    if (!Advance()) return nullptr;
    // The operand is a unary again, so !!x parses, and it ends before any binary operator: !a == b
    // means (!a) == b.
    node->a = ParseUnary();
    return node->a ? std::move(node) : nullptr;
  }

  std::unique_ptr<Node> ParsePostfix() {
    auto node = ParsePrimary();
    while (node && (IsOp(".") || IsOp("("))) {
      if (IsOp("(")) return Fail("only methods can be called");
      if (!Advance()) return nullptr;
      if (current_.type != Token::Type::kIdent) return Fail("a name must follow '.'");
      std::string name = current_.text;
      // Kept because the current token is already the parenthesis when ParseCall finds the method
      // unknown, and the error should point at the name.
      size_t nameAt = current_.at;
      if (!Advance()) return nullptr;
      node = IsOp("(") ? ParseCall(std::move(node), name, nameAt) : Member(std::move(node), name);
    }
    return node;
  }

  static std::unique_ptr<Node> Member(std::unique_ptr<Node> target, const std::string& name) {
    auto member = MakeNode(Op::kMember);
    member->name = name;
    member->a = std::move(target);
    return member;
  }

  std::unique_ptr<Node> ParseCall(std::unique_ptr<Node> target, const std::string& name, size_t nameAt) {
    const MethodInfo* info = nullptr;
    for (const auto& m : kMethods)
      if (name == m.name) info = &m;
    if (!info) {
      failAt_ = nameAt;
      return Fail("unknown method '" + name + "'");
    }
    auto call = MakeNode(Op::kCall);
    call->method = info->method;
    call->a = std::move(target);
    if (!Advance()) return nullptr;
    while (!IsOp(")")) {
      auto arg = ParseBinary(0);
      if (!arg) return nullptr;
      call->args.push_back(std::move(arg));
      if (IsOp(",")) {
        if (!Advance()) return nullptr;
      } else if (!IsOp(")")) {
        return Fail("expected ')'");
      }
    }
    if (call->args.size() != info->arguments) return Fail(name + " takes " + std::to_string(info->arguments) + " argument(s)");
    if (!Advance() || !SplitConstantPath(*call)) return nullptr;
    return call;
  }

  // Splits a literal argument of child or hasChild while parsing, so a malformed path is reported
  // with the rule and each evaluation reuses the result. Other arguments return true untouched and
  // are split by ChildPath. It reads args[0], so it must follow the argument count check.
  bool SplitConstantPath(Node& call) {
    if ((call.method != Method::kChild && call.method != Method::kHasChild) || call.args[0]->op != Op::kLiteral ||
        !call.args[0]->literal.is_string())
      return true;
    std::string problem;
    if (!ParsePath(call.args[0]->literal.get<std::string>(), &call.path, &problem)) {
      Fail("bad child path: " + problem);
      return false;
    }
    call.constantPath = true;
    return true;
  }

  std::unique_ptr<Node> ParsePrimary() {
    std::unique_ptr<Node> node;
    switch (current_.type) {
      case Token::Type::kNumber:
        node = MakeNode(Op::kLiteral);
        node->literal = current_.number;
        break;
      case Token::Type::kString:
        node = MakeNode(Op::kLiteral);
        node->literal = current_.text;
        break;
      case Token::Type::kIdent:
        node = Name(current_.text);
        if (!node) return nullptr;
        break;
      case Token::Type::kOp:
        // Parenthesized consumes its closing parenthesis itself, so this returns before the shared
        // Advance below, which would swallow one token too many.
        if (IsOp("(")) return Parenthesized();
        return Fail("unexpected '" + current_.text + "'");
      case Token::Type::kEnd:
        return Fail("unexpected end of expression");
    }
    if (!Advance()) return nullptr;
    return node;
  }

  std::unique_ptr<Node> Parenthesized() {
    if (!Advance()) return nullptr;
    auto inner = ParseBinary(0);
    if (!inner) return nullptr;
    if (!IsOp(")")) return Fail("expected ')'");
    if (!Advance()) return nullptr;
    return inner;
  }

  std::unique_ptr<Node> Name(const std::string& text) {
    static const std::pair<const char*, Op> known[] = {{"auth", Op::kAuth}, {"now", Op::kNow}, {"query", Op::kQuery},
                                                       {"data", Op::kData}, {"newData", Op::kNewData}, {"root", Op::kRoot}};
    if (text == "true" || text == "false" || text == "null") {
      auto node = MakeNode(Op::kLiteral);
      node->literal = text == "null" ? json(nullptr) : json(text == "true");
      return node;
    }
    for (const auto& [name, op] : known)
      if (text == name) return MakeNode(op);
    // A $ name is accepted without knowing whether the rule's place in the tree binds it; an
    // unbound one fails at evaluation.
    if (text[0] != '$') return Fail("unknown name '" + text + "'");
    auto node = MakeNode(Op::kVariable);
    node->name = text;
    return node;
  }

  // Counts the ParseUnary calls open at once. The outer expression takes one and each pair of
  // parentheses another, so a name inside 199 pairs parses and inside 200 is refused.
  static constexpr int kMaxNesting = 200;

  Lexer lexer_;
  Token current_{Token::Type::kEnd, "", 0, 0};
  std::string* error_ = nullptr;
  size_t failAt_ = std::string::npos;  // where the error is, when not at the current token
  int nesting_ = 0;
};

// A value while evaluating: plain JSON (borrowed from the context or the data when it can be,
// to spare copies) or a snapshot of data at a path.
struct Value {
  const json* ref = nullptr;
  json own;
  DataReader* source = nullptr;  // set for a snapshot
  Segments path;

  // A snapshot is not a value: data == null throws here, while data.val() == null compares. Rules
  // must call val() or a test such as exists() first.
  const json& J() const {
    if (source) throw EvalError{};
    return ref ? *ref : own;
  }
};

Value Borrowed(const json& j) {
  Value v;
  v.ref = &j;
  return v;
}
Value Owned(json j) {
  Value v;
  v.own = std::move(j);
  return v;
}
Value Snapshot(DataReader* source, Segments path) {
  Value v;
  v.source = source;
  v.path = std::move(path);
  return v;
}

bool Equal(const json& a, const json& b) {
  if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    // With equal sizes, finding each key of a in b proves that the key sets are the same.
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items()) {
      auto it = b.find(key);
      if (it == b.end() || !Equal(value, *it)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!Equal(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

// Lives as long as the program, so Values can borrow it for an absent auth, query or member.
const json kNull;

class Evaluator {
 public:
  explicit Evaluator(const RuleContext& context) : context_(context) {}

  Value Eval(const Node& node) {
    switch (node.op) {
      case Op::kLiteral: return Borrowed(node.literal);
      case Op::kAuth: return Borrowed(context_.auth ? *context_.auth : kNull);
      case Op::kNow: return Owned(context_.now);
      case Op::kQuery: return Borrowed(context_.query ? *context_.query : kNull);
      // data and root read the same reader and differ only in the path: the place being checked,
      // or the top. newData has its own reader, and a context that lacks the one a rule asks for
      // makes the rule fail.
      case Op::kData: return Snapshot(Source(context_.data), Here());
      case Op::kRoot: return Snapshot(Source(context_.data), {});
      case Op::kNewData: return Snapshot(Source(context_.newData), Here());
      case Op::kVariable: return Variable(node.name);
      case Op::kMember: return Member(Eval(*node.a), node.name);
      case Op::kCall: return Call(node);
      case Op::kNot: return Owned(!Boolean(*node.a));
      case Op::kNegate: return Owned(-Number(*node.a));
      // The right side runs only if the left leaves the answer open. That makes auth != null &&
      // auth.uid == $uid work for a null auth, where auth.uid alone would throw. An error on the
      // left still fails the whole rule, even if the right side would be true.
      case Op::kOr: return Owned(Boolean(*node.a) || Boolean(*node.b));
      case Op::kAnd: return Owned(Boolean(*node.a) && Boolean(*node.b));
      // Binary evaluates both sides before it looks at the operator, so && and || must be handled
      // above.
      default: return Binary(node);
    }
  }

 private:
  bool Boolean(const Node& node) {
    Value v = Eval(node);
    const json& j = v.J();
    if (!j.is_boolean()) throw EvalError{};
    return j.get<bool>();
  }
  double Number(const Node& node) {
    Value v = Eval(node);
    const json& j = v.J();
    if (!j.is_number()) throw EvalError{};
    return j.get<double>();
  }

  Value Variable(const std::string& name) {
    if (context_.vars)
      for (const auto& [var, key] : *context_.vars)
        if (var == name) return Owned(key);
    throw EvalError{};
  }
  static DataReader* Source(DataReader* reader) {
    if (!reader) throw EvalError{};
    return reader;
  }
  Segments Here() const { return context_.path ? *context_.path : Segments{}; }

  Value Member(Value target, const std::string& name) {
    const json& j = target.J();
    if (j.is_object()) {
      auto it = j.find(name);
      // A missing key reads as null, so auth.deviceId != null is false for a caller without a
      // device.
      if (it == j.end()) return Borrowed(kNull);
      // An owned target ends with this call, so its member has to be copied; a borrowed target
      // lives elsewhere and its member can be borrowed too.
      return target.ref ? Borrowed(*it) : Owned(*it);
    }
    // The length is the string's size in bytes, so a character stored as two UTF-8 bytes counts
    // twice.
    if (j.is_string() && name == "length") return Owned(j.get_ref<const std::string&>().size());
    // Reading a member of null is an error, while a number or boolean gives null for it.
    if (j.is_null()) throw EvalError{};
    return Borrowed(kNull);
  }

  std::string StringArg(const Node& node) {
    Value v = Eval(*node.args[0]);
    const json& arg = v.J();
    if (!arg.is_string()) throw EvalError{};
    return arg.get<std::string>();
  }

  Segments ChildPath(const Node& node) {
    if (node.constantPath) return node.path;
    Segments child;
    std::string problem;
    // A path built from parts, such as 'Users/' + $uid + '/DeviceId', is known only now; if it
    // does not parse, the rule denies.
    if (!ParsePath(StringArg(node), &child, &problem)) throw EvalError{};
    return child;
  }

  Value Call(const Node& node) {
    Value target = Eval(*node.a);
    if (target.source) return SnapshotCall(node, std::move(target));
    const json& j = target.J();
    if (!j.is_string()) throw EvalError{};
    const std::string& text = j.get_ref<const std::string&>();
    std::string arg = StringArg(node);
    switch (node.method) {
      // compare stops at the end of a shorter text, so a prefix longer than the text is simply
      // unequal.
      case Method::kBeginsWith: return Owned(text.compare(0, arg.size(), arg) == 0);
      case Method::kEndsWith:
        // The size check comes first because the subtraction is unsigned and would wrap for a
        // suffix longer than the text.
        return Owned(text.size() >= arg.size() && text.compare(text.size() - arg.size(), arg.size(), arg) == 0);
      case Method::kContains: return Owned(text.find(arg) != std::string::npos);
      default: throw EvalError{};
    }
  }

  Value SnapshotCall(const Node& node, Value target) {
    // child and parent only rework the path and read no data; these cases come before the ValueAt
    // below so that a chain of them costs no lookup of its own.
    switch (node.method) {
      case Method::kChild: return Snapshot(target.source, Concat(target.path, ChildPath(node)));
      case Method::kParent:
        // The root has no parent, and pop_back on an empty path would be undefined.
        if (target.path.empty()) throw EvalError{};
        target.path.pop_back();
        return target;
      case Method::kHasChild: return Owned(!target.source->ValueAt(Concat(target.path, ChildPath(node))).is_null());
      default: break;
    }
    const json& value = target.source->ValueAt(target.path);
    switch (node.method) {
      // The value is lent, not copied. Binary keeps its left value while it evaluates the right,
      // so what ValueAt returns must stay in place across further reads.
      case Method::kVal: return Borrowed(value);
      case Method::kExists: return Owned(!value.is_null());
      case Method::kIsNumber: return Owned(value.is_number());
      case Method::kIsString: return Owned(value.is_string());
      case Method::kIsBoolean: return Owned(value.is_boolean());
      // Needs an object with at least one key: {}, arrays and plain values all give false.
      case Method::kHasChildren: return Owned(value.is_object() && !value.empty());
      default: throw EvalError{};
    }
  }

  Value Binary(const Node& node) {
    Value left = Eval(*node.a);
    Value right = Eval(*node.b);
    const json& a = left.J();
    const json& b = right.J();
    // Equality is settled before the kind checks because it accepts mixed kinds and null; the
    // operators below throw on them.
    if (node.op == Op::kEqual) return Owned(Equal(a, b));
    if (node.op == Op::kNotEqual) return Owned(!Equal(a, b));
    // Two strings can be joined or ordered, but 'a' + 1 mixes kinds and throws on the next line.
    if (a.is_string() && b.is_string()) return Texts(node.op, a.get_ref<const std::string&>(), b.get_ref<const std::string&>());
    if (!a.is_number() || !b.is_number()) throw EvalError{};
    double x = a.get<double>(), y = b.get<double>();
    switch (node.op) {
      case Op::kLess: return Owned(x < y);
      case Op::kLessEqual: return Owned(x <= y);
      case Op::kGreater: return Owned(x > y);
      case Op::kGreaterEqual: return Owned(x >= y);
      case Op::kAdd: return Owned(x + y);
      case Op::kSubtract: return Owned(x - y);
      case Op::kMultiply: return Owned(x * y);
      case Op::kDivide: return Owned(x / y);
      // The remainder works on fractions, which is how rules test for whole numbers: 2.5 % 1 is
      // 0.5 and 4 % 1 is 0. Its sign follows the left side, so -7 % 3 is -1.
      case Op::kModulo: return Owned(std::fmod(x, y));
      default: throw EvalError{};
    }
  }

  static Value Texts(Op op, const std::string& x, const std::string& y) {
    switch (op) {
      case Op::kAdd: return Owned(x + y);
      case Op::kLess: return Owned(x < y);
      // Order is by bytes, not by any language's alphabet, so 'Z' comes before 'a'.
      case Op::kLessEqual: return Owned(x <= y);
      case Op::kGreater: return Owned(x > y);
      case Op::kGreaterEqual: return Owned(x >= y);
      default: throw EvalError{};
    }
  }

  const RuleContext& context_;
};

}  // namespace

RuleExpression::RuleExpression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
RuleExpression::~RuleExpression() = default;

// Returns null on failure, with the message in *error; no partly built expression gets out.
std::unique_ptr<RuleExpression> RuleExpression::Parse(const std::string& text, std::string* error, size_t* errorAt) {
  Parser parser(text);
  auto root = parser.ParseAll(error, errorAt);
  if (!root) return nullptr;
  return std::unique_ptr<RuleExpression>(new RuleExpression(std::move(root)));
}

// Builds the one-node tree directly, so there is no text to parse and no error to report.
std::unique_ptr<RuleExpression> RuleExpression::Constant(bool value) {
  auto node = MakeNode(Op::kLiteral);
  node->literal = value;
  return std::unique_ptr<RuleExpression>(new RuleExpression(std::move(node)));
}

// Evaluation reads the tree without changing it, so one parsed expression can be used for many
// contexts.
bool RuleExpression::Allows(const RuleContext& context) const {
  try {
    Evaluator evaluator(context);
    Value result = evaluator.Eval(*root_);
    const json& j = result.J();
    // Only the boolean true allows. A rule that yields 1, a string or null denies, and one that
    // ends in a snapshot throws at J() and denies as well.
    return j.is_boolean() && j.get<bool>();
  } catch (const EvalError&) {
    return false;
  } catch (const json::exception&) {
    // An exception from the JSON library counts as a failed rule too, so it denies instead of
    // reaching the caller.
    return false;
  }
}

}  // namespace server
