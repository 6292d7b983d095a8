#include "server/rules/rule_expression.h"

#include <cctype>
#include <cmath>

namespace server {

struct RuleExpression::Node {
  enum class Kind { kLiteral, kIdent, kMember, kCall, kUnary, kBinary } kind;
  json literal;
  std::string name;  // identifier, member or operator
  std::unique_ptr<Node> a, b;
  std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = RuleExpression::Node;

struct EvalError {};

struct Token {
  enum class Type { kEnd, kIdent, kNumber, kString, kOp } type;
  std::string text;
  double number = 0;
};

class Lexer {
 public:
  explicit Lexer(const std::string& text) : text_(text) {}

  bool Next(Token* token, std::string* error) {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ >= text_.size()) {
      *token = {Token::Type::kEnd, ""};
      return true;
    }
    char c = text_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
      size_t start = pos_;
      while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '$')) ++pos_;
      *token = {Token::Type::kIdent, text_.substr(start, pos_ - start)};
      return true;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t start = pos_;
      while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) ++pos_;
      std::string digits = text_.substr(start, pos_ - start);
      char* end = nullptr;
      double value = std::strtod(digits.c_str(), &end);
      if (*end != '\0') {
        *error = "bad number " + digits;
        return false;
      }
      *token = {Token::Type::kNumber, digits, value};
      return true;
    }
    if (c == '\'' || c == '"') {
      std::string out;
      ++pos_;
      while (pos_ < text_.size() && text_[pos_] != c) {
        if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
          char e = text_[++pos_];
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
      *token = {Token::Type::kString, out};
      return true;
    }
    static const char* ops[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||", "<", ">", "!", "+", "-", "*", "/", "%", "(", ")", ".", ","};
    for (const char* op : ops) {
      size_t len = std::char_traits<char>::length(op);
      if (text_.compare(pos_, len, op) == 0) {
        pos_ += len;
        *token = {Token::Type::kOp, op};
        return true;
      }
    }
    *error = std::string("unexpected character '") + c + "'";
    return false;
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

class Parser {
 public:
  explicit Parser(const std::string& text) : lexer_(text) {}

  std::unique_ptr<Node> ParseAll(std::string* error) {
    error_ = error;
    if (!Advance()) return nullptr;
    auto node = ParseBinary(0);
    if (node && current_.type != Token::Type::kEnd) {
      *error_ = "unexpected '" + current_.text + "'";
      return nullptr;
    }
    return node;
  }

 private:
  bool Advance() { return lexer_.Next(&current_, error_); }

  static int Precedence(const std::string& op) {
    if (op == "||") return 1;
    if (op == "&&") return 2;
    if (op == "==" || op == "!=" || op == "===" || op == "!==") return 3;
    if (op == "<" || op == "<=" || op == ">" || op == ">=") return 4;
    if (op == "+" || op == "-") return 5;
    if (op == "*" || op == "/" || op == "%") return 6;
    return 0;
  }

  std::unique_ptr<Node> ParseBinary(int minPrecedence) {
    auto left = ParseUnary();
    while (left && current_.type == Token::Type::kOp) {
      int precedence = Precedence(current_.text);
      if (precedence == 0 || precedence <= minPrecedence) break;
      std::string op = current_.text;
      if (!Advance()) return nullptr;
      auto right = ParseBinary(precedence);
      if (!right) return nullptr;
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::kBinary;
      node->name = op == "===" ? "==" : op == "!==" ? "!=" : op;
      node->a = std::move(left);
      node->b = std::move(right);
      left = std::move(node);
    }
    return left;
  }

  // Every nesting (operands, parentheses, arguments, unary operators) passes through here, so
  // this one bound keeps parsing and evaluation off a deep stack.
  std::unique_ptr<Node> ParseUnary() {
    if (nesting_ >= kMaxNesting) {
      *error_ = "expression nests too deeply";
      return nullptr;
    }
    ++nesting_;
    auto node = ParseUnaryOperand();
    --nesting_;
    return node;
  }

  std::unique_ptr<Node> ParseUnaryOperand() {
    if (current_.type == Token::Type::kOp && (current_.text == "!" || current_.text == "-")) {
      std::string op = current_.text;
      if (!Advance()) return nullptr;
      auto operand = ParseUnary();
      if (!operand) return nullptr;
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::kUnary;
      node->name = op;
      node->a = std::move(operand);
      return node;
    }
    return ParsePostfix();
  }

  std::unique_ptr<Node> ParsePostfix() {
    auto node = ParsePrimary();
    while (node && current_.type == Token::Type::kOp && (current_.text == "." || current_.text == "(")) {
      if (current_.text == ".") {
        if (!Advance()) return nullptr;
        if (current_.type != Token::Type::kIdent) {
          *error_ = "a name must follow '.'";
          return nullptr;
        }
        auto member = std::make_unique<Node>();
        member->kind = Node::Kind::kMember;
        member->name = current_.text;
        member->a = std::move(node);
        node = std::move(member);
        if (!Advance()) return nullptr;
      } else {
        if (node->kind != Node::Kind::kMember) {
          *error_ = "only methods can be called";
          return nullptr;
        }
        if (!Advance()) return nullptr;
        auto call = std::make_unique<Node>();
        call->kind = Node::Kind::kCall;
        call->name = node->name;
        call->a = std::move(node->a);
        while (!(current_.type == Token::Type::kOp && current_.text == ")")) {
          auto arg = ParseBinary(0);
          if (!arg) return nullptr;
          call->args.push_back(std::move(arg));
          if (current_.type == Token::Type::kOp && current_.text == ",") {
            if (!Advance()) return nullptr;
          } else if (!(current_.type == Token::Type::kOp && current_.text == ")")) {
            *error_ = "expected ')'";
            return nullptr;
          }
        }
        if (!Advance()) return nullptr;
        node = std::move(call);
      }
    }
    return node;
  }

  std::unique_ptr<Node> ParsePrimary() {
    auto node = std::make_unique<Node>();
    switch (current_.type) {
      case Token::Type::kNumber:
        node->kind = Node::Kind::kLiteral;
        node->literal = current_.number;
        break;
      case Token::Type::kString:
        node->kind = Node::Kind::kLiteral;
        node->literal = current_.text;
        break;
      case Token::Type::kIdent:
        if (current_.text == "true" || current_.text == "false") {
          node->kind = Node::Kind::kLiteral;
          node->literal = current_.text == "true";
        } else if (current_.text == "null") {
          node->kind = Node::Kind::kLiteral;
          node->literal = nullptr;
        } else {
          static const char* known[] = {"auth", "now", "data", "newData", "root", "query"};
          bool ok = current_.text[0] == '$';
          for (const char* name : known) ok = ok || current_.text == name;
          if (!ok) {
            *error_ = "unknown name '" + current_.text + "'";
            return nullptr;
          }
          node->kind = Node::Kind::kIdent;
          node->name = current_.text;
        }
        break;
      case Token::Type::kOp:
        if (current_.text == "(") {
          if (!Advance()) return nullptr;
          auto inner = ParseBinary(0);
          if (!inner) return nullptr;
          if (!(current_.type == Token::Type::kOp && current_.text == ")")) {
            *error_ = "expected ')'";
            return nullptr;
          }
          if (!Advance()) return nullptr;
          return inner;
        }
        *error_ = "unexpected '" + current_.text + "'";
        return nullptr;
      case Token::Type::kEnd:
        *error_ = "unexpected end of expression";
        return nullptr;
    }
    if (!Advance()) return nullptr;
    return node;
  }

  static constexpr int kMaxNesting = 200;

  Lexer lexer_;
  Token current_;
  std::string* error_ = nullptr;
  int nesting_ = 0;
};

// A value during evaluation: plain JSON or a snapshot of data at a path.
struct Value {
  enum class Kind { kJson, kSnapshot } kind = Kind::kJson;
  json j;
  DataReader* source = nullptr;
  Segments path;
};

Value Plain(json j) { return Value{Value::Kind::kJson, std::move(j), nullptr, {}}; }

bool Equal(const json& a, const json& b) {
  if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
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

class Evaluator {
 public:
  explicit Evaluator(const RuleContext& context) : context_(context) {}

  Value Eval(const Node& node) {
    switch (node.kind) {
      case Node::Kind::kLiteral: return Plain(node.literal);
      case Node::Kind::kIdent: return Ident(node.name);
      case Node::Kind::kMember: return Member(Eval(*node.a), node.name);
      case Node::Kind::kCall: return Call(node);
      case Node::Kind::kUnary: {
        json operand = Json(Eval(*node.a));
        if (node.name == "!") {
          if (!operand.is_boolean()) throw EvalError{};
          return Plain(!operand.get<bool>());
        }
        if (!operand.is_number()) throw EvalError{};
        return Plain(-operand.get<double>());
      }
      case Node::Kind::kBinary: return Binary(node);
    }
    throw EvalError{};
  }

  static json Json(const Value& value) {
    if (value.kind == Value::Kind::kSnapshot) throw EvalError{};
    return value.j;
  }

 private:
  Value Ident(const std::string& name) {
    if (name == "auth") return Plain(context_.auth);
    if (name == "now") return Plain(context_.now);
    if (name == "query") return Plain(context_.query);
    if (name == "data" || name == "root") {
      return Value{Value::Kind::kSnapshot, nullptr, context_.data, name == "root" ? Segments{} : context_.path};
    }
    if (name == "newData") {
      if (!context_.newData) throw EvalError{};
      return Value{Value::Kind::kSnapshot, nullptr, context_.newData, context_.path};
    }
    auto it = context_.vars.find(name);
    if (it == context_.vars.end()) throw EvalError{};
    return Plain(it->second);
  }

  Value Member(const Value& target, const std::string& name) {
    json j = Json(target);
    if (j.is_object()) {
      auto it = j.find(name);
      return Plain(it == j.end() ? json(nullptr) : *it);
    }
    if (j.is_string() && name == "length") return Plain(j.get<std::string>().size());
    if (j.is_null()) throw EvalError{};
    return Plain(nullptr);
  }

  std::string StringArg(const Node& node, size_t index) {
    if (index >= node.args.size()) throw EvalError{};
    json arg = Json(Eval(*node.args[index]));
    if (!arg.is_string()) throw EvalError{};
    return arg.get<std::string>();
  }

  Value Call(const Node& node) {
    Value target = Eval(*node.a);
    const std::string& method = node.name;
    if (target.kind == Value::Kind::kSnapshot) {
      if (method == "child") {
        Segments child;
        std::string problem;
        if (!ParsePath(StringArg(node, 0), &child, &problem)) throw EvalError{};
        return Value{Value::Kind::kSnapshot, nullptr, target.source, Concat(target.path, child)};
      }
      if (method == "parent") {
        if (target.path.empty()) throw EvalError{};
        return Value{Value::Kind::kSnapshot, nullptr, target.source, Segments(target.path.begin(), target.path.end() - 1)};
      }
      json value = target.source->ValueAt(target.path);
      if (method == "val") return Plain(value);
      if (method == "exists") return Plain(!value.is_null());
      if (method == "isNumber") return Plain(value.is_number());
      if (method == "isString") return Plain(value.is_string());
      if (method == "isBoolean") return Plain(value.is_boolean());
      if (method == "hasChildren") return Plain(value.is_object() && !value.empty());
      if (method == "hasChild") {
        Segments child;
        std::string problem;
        if (!ParsePath(StringArg(node, 0), &child, &problem)) throw EvalError{};
        return Plain(!target.source->ValueAt(Concat(target.path, child)).is_null());
      }
      throw EvalError{};
    }
    json j = Json(target);
    if (!j.is_string()) throw EvalError{};
    std::string text = j.get<std::string>();
    std::string arg = StringArg(node, 0);
    if (method == "beginsWith") return Plain(text.compare(0, arg.size(), arg) == 0);
    if (method == "endsWith") return Plain(text.size() >= arg.size() && text.compare(text.size() - arg.size(), arg.size(), arg) == 0);
    if (method == "contains") return Plain(text.find(arg) != std::string::npos);
    throw EvalError{};
  }

  Value Binary(const Node& node) {
    const std::string& op = node.name;
    if (op == "&&" || op == "||") {
      json left = Json(Eval(*node.a));
      if (!left.is_boolean()) throw EvalError{};
      if (op == "&&" && !left.get<bool>()) return Plain(false);
      if (op == "||" && left.get<bool>()) return Plain(true);
      json right = Json(Eval(*node.b));
      if (!right.is_boolean()) throw EvalError{};
      return Plain(right.get<bool>());
    }
    json a = Json(Eval(*node.a));
    json b = Json(Eval(*node.b));
    if (op == "==") return Plain(Equal(a, b));
    if (op == "!=") return Plain(!Equal(a, b));
    if (op == "+" && a.is_string() && b.is_string()) return Plain(a.get<std::string>() + b.get<std::string>());
    if (a.is_string() && b.is_string()) {
      const auto& x = a.get_ref<const std::string&>();
      const auto& y = b.get_ref<const std::string&>();
      if (op == "<") return Plain(x < y);
      if (op == "<=") return Plain(x <= y);
      if (op == ">") return Plain(x > y);
      if (op == ">=") return Plain(x >= y);
      throw EvalError{};
    }
    if (!a.is_number() || !b.is_number()) throw EvalError{};
    double x = a.get<double>(), y = b.get<double>();
    if (op == "<") return Plain(x < y);
    if (op == "<=") return Plain(x <= y);
    if (op == ">") return Plain(x > y);
    if (op == ">=") return Plain(x >= y);
    if (op == "+") return Plain(x + y);
    if (op == "-") return Plain(x - y);
    if (op == "*") return Plain(x * y);
    if (op == "/") return Plain(x / y);
    if (op == "%") return Plain(std::fmod(x, y));
    throw EvalError{};
  }

  const RuleContext& context_;
};

}  // namespace

RuleExpression::RuleExpression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
RuleExpression::~RuleExpression() = default;

std::unique_ptr<RuleExpression> RuleExpression::Parse(const std::string& text, std::string* error) {
  Parser parser(text);
  auto root = parser.ParseAll(error);
  if (!root) return nullptr;
  return std::unique_ptr<RuleExpression>(new RuleExpression(std::move(root)));
}

std::unique_ptr<RuleExpression> RuleExpression::Constant(bool value) {
  auto node = std::make_unique<Node>();
  node->kind = Node::Kind::kLiteral;
  node->literal = value;
  return std::unique_ptr<RuleExpression>(new RuleExpression(std::move(node)));
}

bool RuleExpression::Allows(const RuleContext& context) const {
  try {
    Evaluator evaluator(context);
    json result = Evaluator::Json(evaluator.Eval(*root_));
    return result.is_boolean() && result.get<bool>();
  } catch (const EvalError&) {
    return false;
  } catch (const json::exception&) {
    return false;
  }
}

}  // namespace server
