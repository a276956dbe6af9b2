// The file-local names check (FileLocalNames.h says what it refuses and why).
//
// Index of this file:
// [SECTION] Scanning: tokens and preprocessor lines
// [SECTION] Expanding the project's macros
// [SECTION] Reading the declarations
// [SECTION] A target's files and what they include
// [SECTION] The check of a target
// [SECTION] The build's batches
#include "tools/names/FileLocalNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace FileLocalNames {
namespace {

// [SECTION] Scanning: tokens and preprocessor lines

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c); }

struct Cursor {
  std::string_view text;
  size_t at = 0;
  int line = 1;
  bool lineStart = true;  // nothing but blanks and comments since the last newline
};

char CharAt(const Cursor& c, size_t offset = 0) { return c.at + offset < c.text.size() ? c.text[c.at + offset] : '\0'; }

std::string LineError(int line, const std::string& why) { return "line " + std::to_string(line) + ": " + why; }

// A backslash ending a line joins it to the next (the preprocessor's first step).
bool AtSplice(const Cursor& c) {
  return CharAt(c) == '\\' && (CharAt(c, 1) == '\n' || (CharAt(c, 1) == '\r' && CharAt(c, 2) == '\n'));
}
void SkipSplice(Cursor& c) {
  c.at += CharAt(c, 1) == '\r' ? 3 : 2;
  ++c.line;
}

enum class Step { Token, Directive, End, Error };

// A literal's body after its opening quote, to the closing one; false when a line ends first.
bool SkipQuoted(Cursor& c, char quote, std::string& error) {
  const int line = c.line;
  while (c.at < c.text.size()) {
    const char ch = CharAt(c);
    if (AtSplice(c)) {
      SkipSplice(c);
    } else if (ch == '\\') {
      c.at += 2;
    } else if (ch == '\n') {
      break;
    } else {
      ++c.at;
      if (ch == quote) return true;
    }
  }
  error = LineError(line, quote == '"' ? "a string that does not end on its line" : "a character literal that does not end on its line");
  return false;
}

// R"delim( ... )delim": nothing inside counts, newlines included.
bool SkipRaw(Cursor& c, std::string& error) {
  const int line = c.line;
  const size_t open = c.text.find('(', c.at);
  if (open == std::string_view::npos || open - c.at > 16) {
    error = LineError(line, "a raw string without its '('");
    return false;
  }
  // Appended piece by piece: GCC 12 warns falsely of overlapping copies in ")" + std::string once this is inlined.
  std::string close = ")";
  close += c.text.substr(c.at, open - c.at);
  close += '"';
  const size_t end = c.text.find(close, open);
  if (end == std::string_view::npos) {
    error = LineError(line, "a raw string that does not end");
    return false;
  }
  c.line += static_cast<int>(std::count(c.text.begin() + c.at, c.text.begin() + end, '\n'));
  c.at = end + close.size();
  return true;
}

constexpr std::string_view kPunctuation3[] = {"...", "<=>", "<<=", "->*"};
// '>>' stays two tokens: it closes two template argument lists as often as it shifts.
constexpr std::string_view kPunctuation2[] = {"::", "->", "<<", "<=", ">=", "==", "!=", "&&", "||", "++", "--", "+=",
                                              "-=", "*=", "/=", "%=", "&=", "|=", "^=", "##", ".*"};

// The next token; in a preprocessor line (directive) the line's end is the end.
Step Next(Cursor& c, bool directive, Token& token, std::string& error) {
  for (;;) {
    if (c.at >= c.text.size()) return Step::End;
    const char ch = CharAt(c);
    if (ch == '\n') {
      ++c.at;
      ++c.line;
      c.lineStart = true;
      if (directive) return Step::End;
      continue;
    }
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\f' || ch == '\v') {
      ++c.at;
      continue;
    }
    if (AtSplice(c)) {
      SkipSplice(c);
      continue;
    }
    if (ch == '/' && CharAt(c, 1) == '/') {
      while (c.at < c.text.size() && CharAt(c) != '\n') {
        if (AtSplice(c)) SkipSplice(c);  // a comment that ends in a backslash goes on
        else ++c.at;
      }
      continue;
    }
    if (ch == '/' && CharAt(c, 1) == '*') {
      const size_t end = c.text.find("*/", c.at + 2);
      if (end == std::string_view::npos) {
        error = LineError(c.line, "a comment that does not end");
        return Step::Error;
      }
      c.line += static_cast<int>(std::count(c.text.begin() + c.at, c.text.begin() + end, '\n'));
      c.at = end + 2;
      continue;
    }
    if (ch == '#' && c.lineStart && !directive) {
      ++c.at;
      c.lineStart = false;
      return Step::Directive;
    }
    break;
  }
  c.lineStart = false;
  const size_t start = c.at;
  token.line = c.line;
  const char ch = CharAt(c);
  if (IsLetter(ch)) {
    while (IsWordChar(CharAt(c))) ++c.at;
    const std::string_view word = c.text.substr(start, c.at - start);
    const char after = CharAt(c);
    const bool raw = word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
    const bool prefix = word == "L" || word == "u" || word == "U" || word == "u8";
    if (raw && after == '"') {
      ++c.at;
      if (!SkipRaw(c, error)) return Step::Error;
    } else if ((prefix && (after == '"' || after == '\''))) {
      ++c.at;
      if (!SkipQuoted(c, after, error)) return Step::Error;
    } else {
      token.kind = TokenKind::Identifier;
      token.text = word;
      return Step::Token;
    }
    while (IsWordChar(CharAt(c))) ++c.at;  // a user-defined literal's suffix
    token.kind = TokenKind::Literal;
    token.text = c.text.substr(start, c.at - start);
    return Step::Token;
  }
  if (IsDigit(ch) || (ch == '.' && IsDigit(CharAt(c, 1)))) {
    // A pp-number: digits, letters, dots, exponent signs and digit separators (1'000).
    ++c.at;
    for (;;) {
      const char n = CharAt(c);
      const char before = c.text[c.at - 1];
      if (IsWordChar(n) || n == '.') ++c.at;
      else if ((n == '+' || n == '-') && (before == 'e' || before == 'E' || before == 'p' || before == 'P')) ++c.at;
      else if (n == '\'' && IsWordChar(CharAt(c, 1))) ++c.at;
      else break;
    }
    token.kind = TokenKind::Number;
    token.text = c.text.substr(start, c.at - start);
    return Step::Token;
  }
  if (ch == '"' || ch == '\'') {
    ++c.at;
    if (!SkipQuoted(c, ch, error)) return Step::Error;
    while (IsWordChar(CharAt(c))) ++c.at;
    token.kind = TokenKind::Literal;
    token.text = c.text.substr(start, c.at - start);
    return Step::Token;
  }
  token.kind = TokenKind::Punctuation;
  size_t length = 1;
  for (std::string_view p : kPunctuation3) {
    if (c.text.substr(start, 3) == p) length = 3;
  }
  if (length == 1) {
    for (std::string_view p : kPunctuation2) {
      if (c.text.substr(start, 2) == p) length = 2;
    }
  }
  c.at += length;
  token.text = c.text.substr(start, length);
  return Step::Token;
}

// The rest of a preprocessor line, as tokens.
bool DirectiveRest(Cursor& c, std::vector<Token>& tokens, std::string& error) {
  Token token{};
  for (;;) {
    const Step step = Next(c, true, token, error);
    if (step == Step::Error) return false;
    if (step == Step::End) return true;
    tokens.push_back(token);
  }
}

// In an #if 0 branch nothing is read but the preprocessor's lines: the text need not even
// be tokens (an apostrophe in a sentence).
void SkipToNextLine(Cursor& c) {
  while (c.at < c.text.size()) {
    if (AtSplice(c)) {
      SkipSplice(c);
      continue;
    }
    const char ch = CharAt(c);
    ++c.at;
    if (ch == '\n') {
      ++c.line;
      break;
    }
  }
  c.lineStart = true;
}
bool AtDirectiveInDeadCode(Cursor& c) {
  while (CharAt(c) == ' ' || CharAt(c) == '\t') ++c.at;
  if (CharAt(c) != '#') return false;
  ++c.at;
  c.lineStart = false;
  return true;
}

bool IsWord(const Token& t, std::string_view word) { return t.kind == TokenKind::Identifier && t.text == word; }
bool IsPunct(const Token* t, std::string_view p) { return t && t->kind == TokenKind::Punctuation && t->text == p; }
bool IsOpening(const Token* t) { return IsPunct(t, "(") || IsPunct(t, "[") || IsPunct(t, "{"); }
bool IsClosing(const Token* t) { return IsPunct(t, ")") || IsPunct(t, "]") || IsPunct(t, "}"); }

// A #define's words after "define": its name, its parameters when a '(' touches the name,
// and the rest its body.
MacroDefinition Definition(const std::vector<Token>& words, int line) {
  MacroDefinition definition;
  definition.name = std::string(words[0].text);
  definition.line = line;
  size_t at = 1;
  const std::string_view name = words[0].text;
  if (words.size() > 1 && IsPunct(&words[1], "(") && words[1].text.data() == name.data() + name.size()) {
    definition.functionLike = true;
    for (at = 2; at < words.size() && !IsPunct(&words[at], ")"); ++at) {
      if (words[at].kind == TokenKind::Identifier) {
        definition.parameters.push_back(std::string(words[at].text));
      } else if (IsPunct(&words[at], "...")) {
        definition.variadic = true;
        // "args..." names the variadic part itself; "..." is __VA_ARGS__.
        if (!IsPunct(&words[at - 1], ",") && !IsPunct(&words[at - 1], "(")) continue;
        definition.parameters.push_back("__VA_ARGS__");
      }
    }
    ++at;
  }
  if (at < words.size()) definition.body.assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
  return definition;
}

}  // namespace

bool Scan(std::string_view text, Scanned& out, std::string& error) {
  out = Scanned{};
  Cursor c{text};
  std::map<std::string, size_t, std::less<>> defined;  // the index of its #define in out.macroChanges
  // Conditionals open since an #if 0 began skipping (0: reading); its #else or #elif reads on.
  int dead = 0;
  std::vector<int> opened;  // the lines of the #if's open, for one that never ends
  Token token{};
  for (;;) {
    Step step;
    if (dead > 0) {
      if (c.at >= text.size()) {
        step = Step::End;
      } else if (AtDirectiveInDeadCode(c)) {
        step = Step::Directive;
      } else {
        SkipToNextLine(c);
        continue;
      }
    } else {
      step = Next(c, false, token, error);
    }
    if (step == Step::Error) return false;
    if (step == Step::End) break;
    if (step == Step::Token) {
      out.tokens.push_back(token);
      continue;
    }
    // A preprocessor line: its name, then what it says.
    const int line = c.line;
    std::vector<Token> words;
    Token name{};
    const Step named = Next(c, true, name, error);
    if (named == Step::Error) return false;
    if (named == Step::End) continue;  // a lone '#'
    const std::string_view directive = name.text;
    if (dead > 0) {
      // Only the nesting matters; the line's text may be anything.
      if (directive == "if" || directive == "ifdef" || directive == "ifndef") ++dead;
      else if (directive == "endif") --dead;
      else if (dead == 1 && (directive == "else" || directive == "elif")) dead = 0;
      if (dead == 0 && directive == "endif") opened.pop_back();
      SkipToNextLine(c);
      continue;
    }
    if (directive == "include") {
      // The path is not tokens: "a/b.h" or <a/b.h> as written.
      while (CharAt(c) == ' ' || CharAt(c) == '\t') ++c.at;
      const char open = CharAt(c);
      const char close = open == '"' ? '"' : '>';
      if (open == '"' || open == '<') {
        const size_t end = text.find(close, c.at + 1);
        const size_t newline = text.find('\n', c.at);
        if (end != std::string_view::npos && end < newline) {
          out.includes.push_back({std::string(text.substr(c.at + 1, end - c.at - 1)), open == '"', line});
          c.at = end + 1;
        }
      }
    }
    if (!DirectiveRest(c, words, error)) return false;
    out.directiveTokens.insert(out.directiveTokens.end(), words.begin(), words.end());
    if (directive == "define" && !words.empty() && words[0].kind == TokenKind::Identifier) {
      defined[std::string(words[0].text)] = out.macroChanges.size();
      out.macroChanges.push_back({out.tokens.size(), true, Definition(words, line)});
    } else if (directive == "undef" && !words.empty()) {
      defined.erase(std::string(words[0].text));
      out.macroChanges.push_back({out.tokens.size(), false, {std::string(words[0].text), false, {}, false, {}, line}});
    } else if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
      opened.push_back(line);
      if (directive == "if" && words.size() == 1 && (words[0].text == "0" || IsWord(words[0], "false"))) dead = 1;
    } else if (directive == "endif") {
      if (opened.empty()) {
        error = LineError(line, "an #endif that closes no #if");
        return false;
      }
      opened.pop_back();
    }
  }
  if (!opened.empty()) {
    error = LineError(opened.back(), "an #if that does not end");
    return false;
  }
  for (const auto& [macro, change] : defined) out.leftDefined.push_back(change);
  std::sort(out.leftDefined.begin(), out.leftDefined.end());
  return true;
}

namespace {

// [SECTION] Expanding the project's macros

using Macros = std::map<std::string, const MacroDefinition*, std::less<>>;

struct Expansion {
  const Macros& macros;
  std::deque<std::string>& words;
};

Token Word(Expansion& e, std::string text, TokenKind kind, int line) {
  e.words.push_back(std::move(text));
  return Token{kind, e.words.back(), line};
}

std::vector<Token> ExpandAll(Expansion& e, const std::vector<Token>& tokens, std::set<std::string>& disabled, int line);

// A function-like macro's arguments from the '(' at tokens[at]: false when they do not close.
bool Arguments(const std::vector<Token>& tokens, size_t& at, std::vector<std::vector<Token>>& arguments) {
  int depth = 0;
  arguments.assign(1, {});
  for (; at < tokens.size(); ++at) {
    const Token& t = tokens[at];
    if (IsOpening(&t)) {
      if (depth++ == 0) continue;
    } else if (IsClosing(&t)) {
      if (--depth == 0) {
        ++at;
        return true;
      }
    } else if (depth == 1 && IsPunct(&t, ",")) {
      arguments.emplace_back();
      continue;
    }
    arguments.back().push_back(t);
  }
  return false;
}

// One use of a macro: its body with the arguments put in ('#' quotes one, '##' joins two
// words), then expanded again without it.
std::vector<Token> Replace(Expansion& e, const MacroDefinition& macro, std::vector<std::vector<Token>> arguments,
                           std::set<std::string>& disabled, int line) {
  if (macro.variadic && !macro.parameters.empty() && arguments.size() > macro.parameters.size()) {
    // The variadic part is one argument, its commas kept.
    std::vector<Token>& last = arguments[macro.parameters.size() - 1];
    for (size_t i = macro.parameters.size(); i < arguments.size(); ++i) {
      last.push_back(Word(e, ",", TokenKind::Punctuation, line));
      last.insert(last.end(), arguments[i].begin(), arguments[i].end());
    }
    arguments.resize(macro.parameters.size());
  }
  const auto parameter = [&](const Token& t) -> const std::vector<Token>* {
    if (t.kind != TokenKind::Identifier) return nullptr;
    for (size_t i = 0; i < macro.parameters.size(); ++i) {
      if (t.text == macro.parameters[i]) {
        static const std::vector<Token> kNone;
        return i < arguments.size() ? &arguments[i] : &kNone;
      }
    }
    return nullptr;
  };
  std::vector<Token> result;
  bool join = false;  // the last word and the next are one
  const auto append = [&](const std::vector<Token>& tokens) {
    size_t from = 0;
    if (join && !tokens.empty() && !result.empty()) {
      const Token& left = result.back();
      const std::string text = std::string(left.text) + std::string(tokens[0].text);
      const TokenKind kind = IsLetter(text[0]) ? TokenKind::Identifier : left.kind;
      result.back() = Word(e, text, kind, line);
      from = 1;
    }
    join = false;
    for (size_t i = from; i < tokens.size(); ++i) {
      result.push_back(tokens[i]);
      result.back().line = line;
    }
  };
  const std::vector<Token>& body = macro.body;
  for (size_t i = 0; i < body.size(); ++i) {
    const Token& t = body[i];
    if (IsPunct(&t, "##")) {
      join = true;
      continue;
    }
    if (macro.functionLike && IsPunct(&t, "#") && i + 1 < body.size() && parameter(body[i + 1])) {
      append({Word(e, "\"" + std::to_string(i) + "\"", TokenKind::Literal, line)});
      ++i;
      continue;
    }
    const std::vector<Token>* argument = macro.functionLike ? parameter(t) : nullptr;
    if (!argument) {
      append({t});
      continue;
    }
    const bool joined = join || (i + 1 < body.size() && IsPunct(&body[i + 1], "##"));
    append(joined ? *argument : ExpandAll(e, *argument, disabled, line));
  }
  disabled.insert(macro.name);
  std::vector<Token> expanded = ExpandAll(e, result, disabled, line);
  disabled.erase(macro.name);
  return expanded;
}

// The macros in tokens expanded (not those being expanded around them); line: where the
// outermost use stands, or 0 to keep the tokens' own.
std::vector<Token> ExpandAll(Expansion& e, const std::vector<Token>& tokens, std::set<std::string>& disabled, int line) {
  std::vector<Token> out;
  for (size_t i = 0; i < tokens.size();) {
    const Token& t = tokens[i];
    const auto found = t.kind == TokenKind::Identifier ? e.macros.find(t.text) : e.macros.end();
    if (found == e.macros.end() || disabled.count(found->first)) {
      out.push_back(t);
      ++i;
      continue;
    }
    const MacroDefinition& macro = *found->second;
    const int at = line > 0 ? line : t.line;
    size_t next = i + 1;
    std::vector<std::vector<Token>> arguments;
    if (macro.functionLike && (next >= tokens.size() || !IsPunct(&tokens[next], "(") || !Arguments(tokens, next, arguments))) {
      out.push_back(t);  // the name alone is no use of the macro
      ++i;
      continue;
    }
    const std::vector<Token> replaced = Replace(e, macro, std::move(arguments), disabled, at);
    out.insert(out.end(), replaced.begin(), replaced.end());
    i = next;
  }
  return out;
}

}  // namespace

std::vector<Token> ExpandMacros(const Scanned& scanned, const std::vector<const MacroDefinition*>& given,
                                std::deque<std::string>& words) {
  Macros macros;
  for (const MacroDefinition* macro : given) macros[macro->name] = macro;
  if (macros.empty() && scanned.macroChanges.empty()) return scanned.tokens;
  Expansion e{macros, words};
  std::set<std::string> disabled;
  std::vector<Token> out;
  // The code between two #defines or #undefs, expanded with the macros in force there.
  const std::vector<Token>& tokens = scanned.tokens;
  const auto expand = [&](size_t from, size_t to) {
    const std::vector<Token> expanded =
        ExpandAll(e, std::vector<Token>(tokens.begin() + from, tokens.begin() + to), disabled, 0);
    out.insert(out.end(), expanded.begin(), expanded.end());
  };
  size_t from = 0;
  for (const MacroChange& c : scanned.macroChanges) {
    expand(from, c.at);
    from = c.at;
    if (c.defines) macros[c.definition.name] = &c.definition;
    else macros.erase(c.definition.name);
  }
  expand(from, tokens.size());
  return out;
}

namespace {

// [SECTION] Reading the declarations

const std::unordered_set<std::string_view>& Keywords() {
  static const std::unordered_set<std::string_view> keywords = {
      "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "char8_t", "char16_t", "char32_t",
      "class", "concept", "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
      "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
      "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long",
      "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "private", "protected", "public", "register",
      "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast",
      "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
      "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "final", "override",
      "__attribute__", "__declspec", "__cdecl", "__stdcall", "__fastcall", "__thiscall", "__restrict", "__restrict__",
      "__extension__", "__inline", "__inline__", "__asm__", "__typeof__", "typeof", "_Alignas"};
  return keywords;
}
bool IsKeyword(std::string_view word) { return Keywords().count(word) != 0; }

// Keywords followed by parentheses that belong to them, not to a declarator.
bool TakesParentheses(std::string_view word) {
  return word == "alignas" || word == "decltype" || word == "__attribute__" || word == "__declspec" ||
         word == "noexcept" || word == "alignof" || word == "sizeof" || word == "requires" || word == "asm" ||
         word == "__asm__" || word == "__typeof__" || word == "typeof" || word == "_Alignas" || word == "throw";
}

struct Reader {
  const std::vector<Token>& tokens;
  FileNames& out;
  std::string& error;
  size_t at = 0;
  std::vector<std::string> scope;  // the named namespaces the reader is in
  int anonymous = 0;               // the anonymous namespaces it is in
};

const Token* Peek(const Reader& r, size_t ahead = 0) {
  return r.at + ahead < r.tokens.size() ? &r.tokens[r.at + ahead] : nullptr;
}
bool PeekIs(const Reader& r, std::string_view text, size_t ahead = 0) {
  const Token* t = Peek(r, ahead);
  return t && t->kind != TokenKind::Literal && t->text == text;
}
std::string ScopeText(const Reader& r) {
  std::string text;
  for (const std::string& part : r.scope) {
    if (!text.empty()) text += "::";
    text += part;
  }
  return text;
}
bool Fail(Reader& r, int line, const std::string& why) {
  if (r.error.empty()) r.error = LineError(line, why);
  return false;
}

// From an opening bracket to past its closer; brackets of the three kinds must nest.
bool SkipGroup(Reader& r) {
  std::vector<const Token*> open;
  do {
    const Token* t = Peek(r);
    if (!t) return Fail(r, open.back()->line, "a '" + std::string(open.back()->text) + "' that does not close");
    if (t->kind == TokenKind::Punctuation) {
      if (t->text == "(" || t->text == "[" || t->text == "{") {
        open.push_back(t);
      } else if (t->text == ")" || t->text == "]" || t->text == "}") {
        const char expected = open.back()->text == "(" ? ')' : open.back()->text == "[" ? ']' : '}';
        if (t->text[0] != expected) {
          return Fail(r, t->line, "a '" + std::string(t->text) + "' where the '" + std::string(open.back()->text) +
                                      "' of line " + std::to_string(open.back()->line) + " should close");
        }
        open.pop_back();
      }
    }
    ++r.at;
  } while (!open.empty());
  return true;
}

// Template arguments from their '<' to past the '>' that closes them. Stops short of a ';' or
// a closing bracket: a '<' that was a comparison after all.
bool SkipAngles(Reader& r) {
  int depth = 0;
  do {
    const Token* t = Peek(r);
    if (!t || IsPunct(t, ";") || IsClosing(t)) return true;
    if (IsOpening(t)) {
      if (!SkipGroup(r)) return false;
      continue;
    }
    if (IsPunct(t, "<")) ++depth;
    else if (IsPunct(t, ">")) --depth;
    ++r.at;
  } while (depth > 0);
  return true;
}

// To past the ';' that ends a statement, skipping what it brackets; stops at a '}' of the scope.
bool SkipStatement(Reader& r) {
  for (const Token* t = Peek(r); t; t = Peek(r)) {
    if (IsPunct(t, ";")) {
      ++r.at;
      return true;
    }
    if (IsPunct(t, "}")) return true;
    if (IsOpening(t)) {
      if (!SkipGroup(r)) return false;
    } else {
      ++r.at;
    }
  }
  return true;
}

std::string Words(const Reader& r, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to && i < r.tokens.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += r.tokens[i].text;
  }
  return text;
}

void Record(Reader& r, const Token& name, NameKind kind, bool fileLocal, std::string same = {}, bool isStatic = false) {
  const bool hidden = isStatic || r.anonymous > 0;
  r.out.names.push_back(
      {ScopeText(r), std::string(name.text), kind, fileLocal || hidden, hidden, std::move(same), name.line});
}

bool Declarations(Reader& r, const Token* opening);

bool Namespace(Reader& r) {
  const Token& keyword = *Peek(r);
  ++r.at;
  while (PeekIs(r, "[") && PeekIs(r, "[", 1)) {
    if (!SkipGroup(r)) return false;
  }
  if (PeekIs(r, "{")) {
    const Token* opening = Peek(r);
    ++r.at;
    ++r.anonymous;
    if (!Declarations(r, opening)) return false;
    --r.anonymous;
    ++r.at;
    return true;
  }
  std::vector<const Token*> named;
  const Token* first = Peek(r);
  while (Peek(r) && Peek(r)->kind == TokenKind::Identifier) {
    if (!IsWord(*Peek(r), "inline")) named.push_back(Peek(r));
    ++r.at;
    if (!PeekIs(r, "::")) break;
    ++r.at;
  }
  if (named.empty()) return Fail(r, keyword.line, "a namespace without a name or a '{'");
  if (PeekIs(r, "=")) {
    // An alias: file-local, and equal to another file's when it names the same namespace.
    ++r.at;
    const size_t from = r.at;
    if (!SkipStatement(r)) return false;
    Record(r, *first, NameKind::NamespaceAlias, true, Words(r, from, r.at - 1));
    return true;
  }
  if (!PeekIs(r, "{")) return Fail(r, keyword.line, "a namespace without its '{'");
  const Token* opening = Peek(r);
  ++r.at;
  // Each name of "namespace a::b {" names a namespace in the one before it.
  for (const Token* name : named) {
    Record(r, *name, NameKind::Namespace, false);
    r.scope.push_back(std::string(name->text));
  }
  r.out.opened.insert(ScopeText(r));
  if (!Declarations(r, opening)) return false;
  r.scope.resize(r.scope.size() - named.size());
  ++r.at;
  return true;
}

bool Using(Reader& r) {
  const Token& keyword = *Peek(r);
  if (PeekIs(r, "namespace", 1) || PeekIs(r, "enum", 1)) {
    // A using-directive is refused wherever it stands: the check finds it in the tokens.
    const bool isEnum = PeekIs(r, "enum", 1);
    r.at += 2;
    const size_t from = r.at;
    if (!SkipStatement(r)) return false;
    if (isEnum) {
      std::string named;
      for (size_t i = from; i + 1 < r.at; ++i) named += r.tokens[i].text;
      r.out.usingEnums.push_back({ScopeText(r), named, keyword.line});
    }
    return true;
  }
  if (Peek(r, 1) && Peek(r, 1)->kind == TokenKind::Identifier && PeekIs(r, "=", 2)) {
    const Token& name = *Peek(r, 1);
    r.at += 3;
    const size_t from = r.at;
    if (!SkipStatement(r)) return false;
    Record(r, name, NameKind::Alias, true, Words(r, from, r.at - 1));
    return true;
  }
  // Using-declarations, one or several ("using a::x, b::y;"): each declares its last word.
  ++r.at;
  size_t from = r.at;
  const Token* last = nullptr;
  for (const Token* t = Peek(r); t; t = Peek(r)) {
    if (IsPunct(t, ",") || IsPunct(t, ";") || IsPunct(t, "}")) {
      if (last) Record(r, *last, NameKind::UsingDeclaration, true, Words(r, from, r.at));
      last = nullptr;
      if (!IsPunct(t, ",")) break;
      from = ++r.at;
      continue;
    }
    if (t->kind == TokenKind::Identifier && !IsKeyword(t->text)) last = t;
    if (IsPunct(t, "<")) {
      if (!SkipAngles(r)) return false;
    } else {
      ++r.at;
    }
  }
  if (PeekIs(r, ";")) ++r.at;
  return true;
}

struct Specifiers {
  bool isStatic = false, isExtern = false, isInline = false, isConst = false, isConstexpr = false;
  bool isTypedef = false, isTemplate = false;
};

bool FileLocalVariable(const Specifiers& s) {
  return !s.isExtern && (s.isStatic || s.isConst || s.isConstexpr || s.isInline || s.isTemplate);
}
bool FileLocalFunction(const Specifiers& s) { return s.isStatic || s.isInline || s.isConstexpr || s.isTemplate; }

// A class, struct, union or enum: its name when this defines it (and an unscoped enum's
// enumerators), its body skipped. The reader ends on what follows the body, or the name.
bool ClassHead(Reader& r) {
  const bool isEnum = IsWord(*Peek(r), "enum");
  ++r.at;
  const bool scoped = isEnum && (PeekIs(r, "class") || PeekIs(r, "struct"));
  if (scoped) ++r.at;
  for (;;) {
    const Token* t = Peek(r);
    if (IsPunct(t, "[") && PeekIs(r, "[", 1)) {
      if (!SkipGroup(r)) return false;
    } else if (t && t->kind == TokenKind::Identifier && TakesParentheses(t->text) && PeekIs(r, "(", 1)) {
      ++r.at;
      if (!SkipGroup(r)) return false;
    } else {
      break;
    }
  }
  const Token* name = nullptr;
  bool qualified = false, specialised = false;
  if (PeekIs(r, "::")) {
    qualified = true;
    ++r.at;
  }
  while (Peek(r) && Peek(r)->kind == TokenKind::Identifier && !IsKeyword(Peek(r)->text)) {
    if (name) qualified = true;
    name = Peek(r);
    ++r.at;
    if (PeekIs(r, "<")) {
      specialised = true;
      if (!SkipAngles(r)) return false;
    }
    if (!PeekIs(r, "::")) break;
    ++r.at;
  }
  if (PeekIs(r, "final")) ++r.at;
  const bool defined = PeekIs(r, "{") || PeekIs(r, ":");
  if (!defined) {
    // A declaration of the name alone, or the type of a variable ("struct tm* t").
    if (PeekIs(r, ";") && name && !qualified && !specialised) Record(r, *name, NameKind::Type, false);
    return true;
  }
  if (PeekIs(r, ":")) {
    // Bases, or an enum's underlying type; an enum's may end here ("enum class E : int;").
    while (Peek(r) && !PeekIs(r, "{") && !PeekIs(r, ";") && !PeekIs(r, "}")) {
      if (IsOpening(Peek(r))) {
        if (!SkipGroup(r)) return false;
      } else if (PeekIs(r, "<")) {
        if (!SkipAngles(r)) return false;
      } else {
        ++r.at;
      }
    }
    if (!PeekIs(r, "{")) {
      if (name && !qualified) Record(r, *name, NameKind::Type, false);
      return true;
    }
  }
  if (name && !qualified && !specialised) Record(r, *name, NameKind::Type, true);
  if (!isEnum || scoped) return SkipGroup(r);
  // An unscoped enum's enumerators are names of the namespace around it.
  const Token* opening = Peek(r);
  ++r.at;
  bool expectName = true;
  for (const Token* t = Peek(r); !IsPunct(t, "}"); t = Peek(r)) {
    if (!t) return Fail(r, opening->line, "a '{' that does not close");
    if (IsOpening(t)) {
      if (!SkipGroup(r)) return false;
      continue;
    }
    if (IsClosing(t)) return Fail(r, t->line, "a '" + std::string(t->text) + "' in an enum");
    if (expectName && t->kind == TokenKind::Identifier) Record(r, *t, NameKind::Enumerator, true);
    expectName = IsPunct(t, ",");
    ++r.at;
  }
  ++r.at;
  return true;
}

// After a function's parameters: qualifiers, a trailing return type, then its body, a
// constructor's initialisers and body, "= default" or ';'. True when that ended the
// declaration; false with no error when another declarator follows (a ',').
bool FunctionRest(Reader& r, bool& ended) {
  ended = true;
  for (const Token* t = Peek(r); t; t = Peek(r)) {
    if (IsPunct(t, "{")) return SkipGroup(r);
    if (IsPunct(t, ";")) {
      ++r.at;
      return true;
    }
    if (IsPunct(t, "}")) return true;
    if (IsPunct(t, "=")) return SkipStatement(r);
    if (IsPunct(t, ",")) {
      ++r.at;
      ended = false;
      return true;
    }
    if (IsWord(*t, "try")) {
      ++r.at;
      if (!PeekIs(r, "{") && !PeekIs(r, ":")) return Fail(r, t->line, "a function-try-block without its body");
      if (PeekIs(r, ":")) continue;
      if (!SkipGroup(r)) return false;
      while (PeekIs(r, "catch")) {
        ++r.at;
        if (!SkipGroup(r) || !SkipGroup(r)) return false;
      }
      return true;
    }
    if (IsPunct(t, ":")) {
      // A constructor's initialisers: name(...) or name{...}, by commas, then the body.
      ++r.at;
      for (const Token* u = Peek(r); u; u = Peek(r)) {
        if (IsPunct(u, "(") || IsPunct(u, "{")) {
          if (!SkipGroup(r)) return false;
          if (PeekIs(r, "...")) ++r.at;
          if (PeekIs(r, ",")) {
            ++r.at;
            continue;
          }
          if (PeekIs(r, "{")) return SkipGroup(r);
          return Fail(r, u->line, "a constructor's initialiser without its body after it");
        }
        if (PeekIs(r, "<")) {
          if (!SkipAngles(r)) return false;
          continue;
        }
        if (IsPunct(u, ";") || IsClosing(u)) return Fail(r, u->line, "a constructor's initialisers without a body");
        ++r.at;
      }
      return true;
    }
    if (IsOpening(t)) {
      if (!SkipGroup(r)) return false;
    } else if (IsPunct(t, "<")) {
      if (!SkipAngles(r)) return false;
    } else {
      ++r.at;
    }
  }
  return true;
}

// An initialiser after '=', to the ',' or ';' that ends it (not consumed).
bool SkipInitialiser(Reader& r) {
  int angles = 0;
  for (const Token* t = Peek(r); t; t = Peek(r)) {
    if (IsPunct(t, ";") || IsClosing(t)) return true;
    if (IsPunct(t, ",") && angles == 0) return true;
    if (IsOpening(t)) {
      if (!SkipGroup(r)) return false;
      continue;
    }
    // A '<' after a name opens template arguments as often as it compares.
    if (IsPunct(t, "<") && r.at > 0 && r.tokens[r.at - 1].kind == TokenKind::Identifier) ++angles;
    if (IsPunct(t, ">") && angles > 0) --angles;
    ++r.at;
  }
  return true;
}

// A declarator in parentheses ("void (*name)(int)", "int (&name)[3]"): its name, if any.
const Token* ParenthesisedName(const Reader& r) {
  int depth = 0;
  bool pointer = false;
  for (size_t i = r.at; i < r.tokens.size(); ++i) {
    const Token& t = r.tokens[i];
    if (IsOpening(&t)) ++depth;
    else if (IsClosing(&t) && --depth == 0) return nullptr;
    else if (depth == 1 && (IsPunct(&t, "*") || IsPunct(&t, "&") || IsPunct(&t, "&&") || IsPunct(&t, "^"))) pointer = true;
    else if (depth == 1 && pointer && t.kind == TokenKind::Identifier && !IsKeyword(t.text)) {
      const Token* after = i + 1 < r.tokens.size() ? &r.tokens[i + 1] : nullptr;
      if (IsPunct(after, ")") || IsPunct(after, "[") || IsPunct(after, "(")) return &t;
    }
  }
  return nullptr;
}

// Any other declaration: specifiers, a type, declarators by commas, to its ';' or body.
bool Simple(Reader& r, Specifiers s) {
  const size_t first = r.at;
  const size_t recordedBefore = r.out.names.size();
  bool typeSeen = false;         // a type before the declarator, so a name now declares
  bool named = false;            // this declarator's name is recorded (or is not to be)
  const Token* candidate = nullptr;
  bool candidateQualified = false;
  bool qualifyNext = false;
  bool afterTemplateId = false;  // "Name<...>": a specialisation's parameters follow
  auto declare = [&](const Token& name, NameKind kind) {
    const bool fileLocal = s.isTypedef ? true : kind == NameKind::Function ? FileLocalFunction(s) : FileLocalVariable(s);
    Record(r, name, s.isTypedef ? NameKind::Alias : kind, fileLocal, {}, s.isStatic);
    named = true;
  };
  auto finish = [&] {
    // A typedef is one declaration with another file's equal to it, word for word.
    if (!s.isTypedef) return;
    const std::string same = Words(r, first, r.at);
    for (size_t i = recordedBefore; i < r.out.names.size(); ++i) {
      if (r.out.names[i].kind == NameKind::Alias) r.out.names[i].same = same;
    }
  };
  // A function's parameters and what follows them: the end of the declaration, or another
  // declarator after a ','.
  enum class After { Failed, Ended, Next };
  const auto parameters = [&] {
    bool ended = true;
    if (!SkipGroup(r) || !FunctionRest(r, ended)) return After::Failed;
    if (ended) {
      finish();
      return After::Ended;
    }
    named = false;
    candidate = nullptr;
    afterTemplateId = false;
    return After::Next;
  };
  for (;;) {
    const Token* t = Peek(r);
    if (!t || IsPunct(t, "}")) {
      finish();
      return true;
    }
    if (IsPunct(t, ";") || IsPunct(t, ",")) {
      if (!named && candidate && !candidateQualified) declare(*candidate, NameKind::Variable);
      ++r.at;
      if (IsPunct(t, ";")) {
        finish();
        return true;
      }
      named = false;
      candidate = nullptr;
      continue;
    }
    if (t->kind == TokenKind::Identifier) {
      const std::string_view w = t->text;
      if (w == "static") s.isStatic = true;
      else if (w == "extern") s.isExtern = true;
      else if (w == "inline" || w == "__inline" || w == "__inline__") s.isInline = true;
      else if (w == "const") s.isConst = true;
      else if (w == "constexpr" || w == "consteval" || w == "constinit") s.isConstexpr = true;
      else if (w == "typedef") s.isTypedef = true;
      if (w == "static" || w == "extern" || w == "inline" || w == "const" || w == "constexpr" || w == "consteval" ||
          w == "constinit" || w == "typedef" || w == "volatile" || w == "thread_local" || w == "mutable" ||
          w == "register" || w == "virtual" || w == "explicit" || w == "friend" || w == "typename" ||
          w == "__inline" || w == "__inline__" || w == "__extension__") {
        ++r.at;
        continue;
      }
      if (TakesParentheses(w) && PeekIs(r, "(", 1)) {
        ++r.at;
        if (!SkipGroup(r)) return false;
        if (w == "decltype" || w == "__typeof__" || w == "typeof") typeSeen = true;
        candidate = nullptr;
        continue;
      }
      if (w == "struct" || w == "class" || w == "union" || w == "enum") {
        if (!ClassHead(r)) return false;
        typeSeen = true;
        candidate = nullptr;
        afterTemplateId = false;
        continue;
      }
      if (w == "operator") {
        // An operator's name is not looked up as a plain name: nothing to record.
        ++r.at;
        if (PeekIs(r, "(") && PeekIs(r, ")", 1)) r.at += 2;
        while (Peek(r) && !PeekIs(r, "(") && !PeekIs(r, ";") && !PeekIs(r, "{") && !IsClosing(Peek(r))) {
          if (PeekIs(r, "[")) {
            if (!SkipGroup(r)) return false;
          } else {
            ++r.at;
          }
        }
        if (!PeekIs(r, "(")) continue;
        const After after = parameters();
        if (after != After::Next) return after == After::Ended;
        continue;
      }
      if (IsKeyword(w)) {
        typeSeen = true;
        candidate = nullptr;
        ++r.at;
        continue;
      }
      candidate = typeSeen ? t : nullptr;
      candidateQualified = qualifyNext;
      qualifyNext = false;
      typeSeen = true;
      afterTemplateId = false;
      ++r.at;
      if (PeekIs(r, "<")) {
        if (!SkipAngles(r)) return false;
        candidate = nullptr;
        afterTemplateId = true;
      }
      continue;
    }
    if (IsPunct(t, "::")) {
      qualifyNext = true;
      candidate = nullptr;
      ++r.at;
      continue;
    }
    if (IsPunct(t, "(")) {
      if (named) {
        if (!SkipGroup(r)) return false;
        continue;
      }
      if (candidate || afterTemplateId) {
        // A function's parameters (or a variable's direct initialiser, read as the same).
        if (candidate && !candidateQualified) declare(*candidate, NameKind::Function);
        const After after = parameters();
        if (after != After::Next) return after == After::Ended;
        continue;
      }
      if (const Token* name = ParenthesisedName(r)) declare(*name, NameKind::Variable);
      if (!SkipGroup(r)) return false;
      continue;
    }
    if (IsPunct(t, "[")) {
      if (!PeekIs(r, "[", 1) && !named && candidate && !candidateQualified) declare(*candidate, NameKind::Variable);
      if (!SkipGroup(r)) return false;
      continue;
    }
    if (IsPunct(t, "{")) {
      if (!named && candidate && !candidateQualified) declare(*candidate, NameKind::Variable);
      if (!SkipGroup(r)) return false;
      continue;
    }
    if (IsPunct(t, "=")) {
      if (!named && candidate && !candidateQualified) declare(*candidate, NameKind::Variable);
      named = true;
      ++r.at;
      if (!SkipInitialiser(r)) return false;
      continue;
    }
    if (IsClosing(t)) return Fail(r, t->line, "a '" + std::string(t->text) + "' that closes nothing");
    if (IsPunct(t, "<")) {
      if (!SkipAngles(r)) return false;
      continue;
    }
    // '*', '&', '...', literals ("extern "C""), numbers: nothing to remember.
    if (t->kind != TokenKind::Literal) typeSeen = true;
    candidate = nullptr;
    ++r.at;
  }
}

bool Declaration(Reader& r) {
  const Token& t = *Peek(r);
  if (IsPunct(&t, ";")) {
    ++r.at;
    return true;
  }
  if (IsWord(t, "namespace") || (IsWord(t, "inline") && PeekIs(r, "namespace", 1))) {
    if (IsWord(t, "inline")) ++r.at;
    return Namespace(r);
  }
  if (IsWord(t, "extern") && Peek(r, 1) && Peek(r, 1)->kind == TokenKind::Literal && PeekIs(r, "{", 2)) {
    // extern "C" { ... }: its declarations are the namespace's own.
    r.at += 2;
    const Token* opening = Peek(r);
    ++r.at;
    if (!Declarations(r, opening)) return false;
    ++r.at;
    return true;
  }
  if (IsWord(t, "using")) return Using(r);
  if (IsWord(t, "static_assert")) return SkipStatement(r);
  Specifiers s;
  if (IsWord(t, "template")) {
    ++r.at;
    if (!PeekIs(r, "<")) return SkipStatement(r);  // an explicit instantiation
    while (PeekIs(r, "<")) {
      if (!SkipAngles(r)) return false;
      if (PeekIs(r, "template")) ++r.at;
    }
    if (PeekIs(r, "requires")) {
      // A requires-clause: its words up to the declaration, which starts with a keyword or
      // a type; a parenthesised one is one group.
      ++r.at;
      if (PeekIs(r, "(")) {
        if (!SkipGroup(r)) return false;
      } else {
        while (Peek(r) && Peek(r)->kind == TokenKind::Identifier && !IsKeyword(Peek(r)->text) && !PeekIs(r, "(", 1)) {
          ++r.at;
          if (PeekIs(r, "<") && !SkipAngles(r)) return false;
          if (!PeekIs(r, "&&") && !PeekIs(r, "||") && !PeekIs(r, "::")) break;
          ++r.at;
        }
      }
    }
    // "template <...> NAME(...)": a deduction guide, or a macro's, not a declaration of ours.
    s.isTemplate = true;
    return Simple(r, s);
  }
  if (t.kind == TokenKind::Identifier && !IsKeyword(t.text) && PeekIs(r, "(", 1)) {
    // A macro that makes declarations ("TEST(Suite, Name) { ... }", "BENCHMARK(F)->Arg(2);"):
    // what it declares is its business. A body of its own follows, or a statement ends.
    ++r.at;
    if (!SkipGroup(r)) return false;
    if (PeekIs(r, "{")) return SkipGroup(r);
    if (PeekIs(r, ";")) {
      ++r.at;
      return true;
    }
    const Token* after = Peek(r);
    if (after && after->kind == TokenKind::Identifier) return true;  // a declaration of its own follows
    return SkipStatement(r);
  }
  return Simple(r, s);
}

bool Declarations(Reader& r, const Token* opening) {
  for (const Token* t = Peek(r); t; t = Peek(r)) {
    if (IsPunct(t, "}")) {
      if (opening) return true;
      return Fail(r, t->line, "a '}' that closes nothing");
    }
    const size_t before = r.at;
    if (!Declaration(r)) return false;
    if (r.at == before) return Fail(r, t->line, "a '" + std::string(t->text) + "' the reader cannot place");
  }
  if (opening) return Fail(r, opening->line, "a '{' that does not close");
  return true;
}

}  // namespace

bool ReadNames(const std::vector<Token>& tokens, FileNames& out, std::string& error) {
  out = FileNames{};
  error.clear();
  Reader r{tokens, out, error, 0, {}, 0};
  return Declarations(r, nullptr);
}

bool ReadExpandedNames(const Scanned& scanned, const std::vector<const MacroDefinition*>& given, FileNames& out,
                       std::string& error) {
  std::deque<std::string> words;  // the names read are copies: the expansion's words may go with it
  return ReadNames(ExpandMacros(scanned, given, words), out, error);
}

namespace {

// [SECTION] A target's files and what they include

struct Loaded {
  std::string path;
  std::string text;
  Scanned scanned;
  FileNames names;
  std::vector<std::string> includes;  // the project's files it includes, from the root
  std::string error;                  // why it could not be read, when it could not
};

struct Tree {
  const ReadFile& read;
  std::map<std::string, std::unique_ptr<Loaded>> files;  // null: no such file
};

std::string Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().generic_string();
}

Loaded* Load(Tree& tree, const std::string& path);

std::string Resolve(Tree& tree, const Include& include, const std::string& from) {
  std::vector<std::string> candidates = {Normal(include.path)};
  if (include.quoted) {
    const std::string folder = std::filesystem::path(from).parent_path().generic_string();
    if (!folder.empty()) candidates.push_back(Normal(folder + "/" + include.path));
  }
  for (const std::string& candidate : candidates) {
    if (candidate.rfind("../", 0) == 0 || candidate.empty()) continue;
    if (Load(tree, candidate)) return candidate;
  }
  return {};
}

Loaded* Load(Tree& tree, const std::string& path) {
  const auto found = tree.files.find(path);
  if (found != tree.files.end()) return found->second.get();
  std::optional<std::string> text = tree.read(path);
  auto& slot = tree.files[path];
  if (!text) return nullptr;
  slot = std::make_unique<Loaded>();
  Loaded& file = *slot;
  file.path = path;
  file.text = std::move(*text);
  Scan(file.text, file.scanned, file.error);
  for (const Include& include : file.scanned.includes) {
    const std::string resolved = Resolve(tree, include, path);
    if (!resolved.empty()) file.includes.push_back(resolved);
  }
  return &file;
}

// Every project header a file reaches through its includes.
std::set<std::string> Reached(Tree& tree, const std::string& path) {
  std::set<std::string> reached;
  std::vector<std::string> pending = {path};
  while (!pending.empty()) {
    const Loaded* file = tree.files[pending.back()].get();
    pending.pop_back();
    if (!file) continue;
    for (const std::string& included : file->includes) {
      if (reached.insert(included).second) pending.push_back(included);
    }
  }
  reached.erase(path);
  return reached;
}

// The definitions a file leaves in force at its end.
std::vector<const MacroDefinition*> LeftDefined(const Loaded& file) {
  std::vector<const MacroDefinition*> left;
  for (size_t change : file.scanned.leftDefined) left.push_back(&file.scanned.macroChanges[change].definition);
  return left;
}

// A file's names, read once every file is loaded: with the macros of the headers it reaches
// and its own expanded.
void ReadFileNames(Tree& tree, Loaded& file) {
  if (!file.error.empty()) return;
  std::vector<const MacroDefinition*> given;
  for (const std::string& header : Reached(tree, file.path)) {
    const Loaded* included = tree.files[header].get();
    if (!included) continue;
    const std::vector<const MacroDefinition*> left = LeftDefined(*included);
    given.insert(given.end(), left.begin(), left.end());
  }
  ReadExpandedNames(file.scanned, given, file.names, file.error);
}

// [SECTION] The check of a target

std::string Where(const std::string& path, int line) { return path + ":" + std::to_string(line); }

std::string InScope(const std::string& scope) {
  return scope.empty() ? "the global namespace" : "namespace " + scope;
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// The prefix of the project's own macros: no word of the code but theirs has it.
constexpr std::string_view kMacroPrefix = "OSTRELLE_";

bool OneDeclaration(const Declared& a, const Declared& b) {
  // A namespace opened by two files is one namespace.
  if (a.kind == NameKind::Namespace && b.kind == NameKind::Namespace) return true;
  const auto sameable = [](NameKind k) {
    return k == NameKind::Alias || k == NameKind::UsingDeclaration || k == NameKind::NamespaceAlias;
  };
  return sameable(a.kind) && a.kind == b.kind && a.same == b.same;
}

std::string Key(const Declared& d) { return d.scope + "::" + d.name; }

// GoogleTest's printer of a value: each test file's for its own case type, all of one name
// by design, and told apart by their parameter's type.
bool OverloadedOnPurpose(const Declared& d) { return d.name == "PrintTo" && d.kind == NameKind::Function; }

bool ContainsIdentifier(const Loaded& file, std::string_view name, int& line) {
  for (const std::vector<Token>* tokens : {&file.scanned.tokens, &file.scanned.directiveTokens}) {
    for (const Token& t : *tokens) {
      if (t.kind == TokenKind::Identifier && t.text == name) {
        line = t.line;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

Outcome CheckTarget(const std::string& target, const std::vector<std::string>& batched, const ReadFile& read) {
  Outcome outcome;
  Tree tree{read, {}};
  const std::string prefix = target + ": ";
  for (const std::string& path : batched) Load(tree, path);
  // Every file is read once all are loaded: a source's names may come of a header's macro.
  for (auto& [path, file] : tree.files) {
    if (file) ReadFileNames(tree, *file);
  }
  std::vector<const Loaded*> sources;
  for (const std::string& path : batched) {
    const Loaded* file = tree.files[path].get();
    if (!file) outcome.problems.push_back(prefix + path + ": no such file");
    else if (!file->error.empty()) outcome.problems.push_back(prefix + path + ": cannot be read, " + file->error);
    else sources.push_back(file);
  }
  outcome.files = static_cast<int>(sources.size());
  std::vector<std::set<std::string>> reached;
  for (const Loaded* file : sources) reached.push_back(Reached(tree, file->path));
  std::map<std::string, std::vector<size_t>> reachedBy;  // a header: the sources that include it
  for (size_t i = 0; i < sources.size(); ++i) {
    for (const std::string& header : reached[i]) reachedBy[header].push_back(i);
  }
  std::vector<std::pair<const Loaded*, std::string>> headers;  // each with " (which <a source> includes)"
  for (const auto& [header, by] : reachedBy) {
    const Loaded* file = tree.files[header].get();
    if (!file) continue;
    const std::string includer = " (which " + sources[by.front()]->path + " includes)";
    if (!file->error.empty()) {
      outcome.problems.push_back(prefix + header + includer + ": cannot be read, " + file->error);
      continue;
    }
    headers.push_back({file, includer});
  }

  // Two sources' file-local names of one namespace.
  std::map<std::string, std::vector<std::pair<size_t, const Declared*>>> local;
  for (size_t i = 0; i < sources.size(); ++i) {
    std::set<std::string> seen;
    for (const Declared& d : sources[i]->names.names) {
      if (!d.fileLocal || OverloadedOnPurpose(d) || !seen.insert(Key(d)).second) continue;
      local[Key(d)].push_back({i, &d});
      ++outcome.names;
    }
  }
  for (const auto& [key, where] : local) {
    if (where.size() < 2) continue;
    bool one = true;
    for (const auto& [i, d] : where) one = one && OneDeclaration(*d, *where.front().second);
    if (one) continue;
    std::vector<std::string> places;
    for (const auto& [i, d] : where) places.push_back(Where(sources[i]->path, d->line));
    const Declared& d = *where.front().second;
    outcome.problems.push_back(prefix + d.name + " is file-local in " + Listed(places) + " (" + InScope(d.scope) +
                               "): in one batch they are one name");
  }

  // A source's file-local name that a header declares, or another source declares for the
  // whole program: batched after the header's includer or that source, the source sees
  // both. Not when it sees a declaration of the name anyway, through a header of its own, and
  // its name is not hidden: then it defines what the header declares (a constant declared
  // extern, a type declared ahead). A hidden one (anonymous namespace, static) is another
  // thing of the same name, which every other includer of the header meets in a batch.
  // (A namespace of the name is the next check's.)
  std::map<std::string, std::vector<std::pair<std::string, const Declared*>>> visible;
  for (const auto& [file, includer] : headers) {
    for (const Declared& d : file->names.names) {
      if (d.kind != NameKind::Namespace) visible[Key(d)].push_back({file->path, &d});
    }
  }
  // A source's names for the whole program are its functions, variables and types: none is one
  // declaration with a file-local name, as two equal aliases are.
  std::map<std::string, std::vector<std::pair<size_t, const Declared*>>> external;
  for (size_t i = 0; i < sources.size(); ++i) {
    for (const Declared& d : sources[i]->names.names) {
      if (!d.fileLocal && d.kind != NameKind::Namespace) external[Key(d)].push_back({i, &d});
    }
  }
  for (const auto& [key, where] : local) {
    const auto inHeaders = visible.find(key);
    const auto inSources = external.find(key);
    for (const auto& [i, d] : where) {
      bool seesOne = false;
      std::string clash;
      if (inHeaders != visible.end()) {
        for (const auto& [header, h] : inHeaders->second) {
          if (reached[i].count(header) && !d->hidden) {
            seesOne = true;
            continue;
          }
          if (!clash.empty() || OneDeclaration(*d, *h)) continue;
          for (size_t j : reachedBy[header]) {
            if (j == i) continue;
            clash = "declared by " + Where(header, h->line) + ", which " + sources[j]->path + " includes";
            break;
          }
        }
      }
      if (clash.empty() && inSources != external.end()) {
        for (const auto& [j, e] : inSources->second) {
          if (j == i) continue;
          clash = "declared for the whole program by " + Where(sources[j]->path, e->line);
          break;
        }
      }
      if (seesOne || clash.empty()) continue;
      outcome.problems.push_back(prefix + d->name + " is file-local in " + Where(sources[i]->path, d->line) + " and " +
                                 clash + " (" + InScope(d->scope) + "): batched after it, the name is ambiguous");
    }
  }

  // A source's file-local name equal to a namespace a header declares in its namespace, or to
  // a namespace or type a header declares in a namespace around it: batched before another
  // file's code there, the file-local name is what that code's word means ("Log::Print"
  // finds the file-local Log). Another source's namespaces and types are a header's to the
  // files batched after it.
  struct Whole {
    const Declared* declared;
    std::string where;  // "host/Log.h:5, which a.cpp includes"
    std::set<size_t> by;  // the sources that see it
  };
  std::map<std::string, std::vector<Whole>> wholes;  // by name
  const auto namesSomethingWhole = [](const Declared& d) {
    return d.kind == NameKind::Namespace || d.kind == NameKind::Type || d.kind == NameKind::Alias ||
           d.kind == NameKind::NamespaceAlias;
  };
  for (const auto& [file, includer] : headers) {
    const std::vector<size_t>& by = reachedBy[file->path];
    for (const Declared& d : file->names.names) {
      if (!namesSomethingWhole(d)) continue;
      wholes[d.name].push_back({&d, Where(file->path, d.line) + ", which " + sources[by.front()]->path + " includes",
                                std::set<size_t>(by.begin(), by.end())});
    }
  }
  for (size_t j = 0; j < sources.size(); ++j) {
    for (const Declared& d : sources[j]->names.names) {
      if (!d.fileLocal && namesSomethingWhole(d)) wholes[d.name].push_back({&d, Where(sources[j]->path, d.line), {j}});
    }
  }
  const auto within = [](const std::string& scope, const std::string& outer) {
    return outer.empty() ? !scope.empty() : scope.rfind(outer + "::", 0) == 0;
  };
  // Whether a source other than i has code in scope (a named namespace) or in a namespace within it.
  const auto codeIn = [&](size_t i, const std::string& scope) {
    for (size_t j = 0; j < sources.size(); ++j) {
      if (j == i) continue;
      for (const std::string& opened : sources[j]->names.opened) {
        if (opened == scope || within(opened, scope)) return true;
      }
    }
    return false;
  };
  for (const auto& [key, where] : local) {
    for (const auto& [i, d] : where) {
      const auto found = wholes.find(d->name);
      if (found == wholes.end()) continue;
      for (const Whole& w : found->second) {
        const Declared& e = *w.declared;
        if (w.by.size() == 1 && w.by.count(i)) continue;  // no other file sees it
        const bool beside = e.scope == d->scope && e.kind == NameKind::Namespace && d->kind != NameKind::Namespace;
        const bool around = within(d->scope, e.scope) && codeIn(i, d->scope);
        if (!beside && !around) continue;
        const std::string what = e.kind == NameKind::Namespace ? "namespace" : "type";
        outcome.problems.push_back(
            prefix + d->name + " is file-local in " + Where(sources[i]->path, d->line) + " (" + InScope(d->scope) +
            ") and the name of a " + what + " of " + InScope(e.scope) + ", declared by " + w.where +
            (beside ? ": batched beside it, the name is ambiguous"
                    : ": batched before the code of " + InScope(d->scope) + ", the name means the file-local one there"));
        break;
      }
    }
  }

  // Using-directives anywhere, and using-enum-declarations at namespace scope: what they
  // bring is seen beside every other file's file-local names.
  const auto directives = [&](const Loaded& file, const std::string& includer) {
    const auto report = [&](const std::vector<Token>& tokens, int line) {
      for (size_t k = 0; k + 1 < tokens.size(); ++k) {
        if (!IsWord(tokens[k], "using") || !IsWord(tokens[k + 1], "namespace")) continue;
        std::string nominated;
        for (size_t n = k + 2; n < tokens.size() && !IsPunct(&tokens[n], ";"); ++n) nominated += tokens[n].text;
        outcome.problems.push_back(prefix + Where(file.path, line > 0 ? line : tokens[k].line) + includer +
                                   ": 'using namespace " + nominated + "' makes " + nominated +
                                   "'s names seen beside every batched file's own, at any scope; qualify them (" +
                                   nominated + "::Name) or name each in a using-declaration (using " + nominated +
                                   "::Name;)");
      }
    };
    report(file.scanned.tokens, 0);
    for (const MacroChange& c : file.scanned.macroChanges) report(c.definition.body, c.definition.line);
    for (const UsingEnum& u : file.names.usingEnums) {
      outcome.problems.push_back(prefix + Where(file.path, u.line) + includer + ": 'using enum " + u.named + "' in " +
                                 InScope(u.scope) + " brings names this check cannot read; qualify them (" + u.named +
                                 "::Name), or bring them inside the functions");
    }
  };
  for (const Loaded* file : sources) directives(*file, "");
  for (const auto& [file, includer] : headers) directives(*file, includer);

  // Macros left defined by a source, or by a header a source includes. One not of the
  // project's own prefix rewrites every word of its spelling in the files batched after it
  // and the headers they include first; the project's own rewrites a word of a source that
  // does not see the definition itself.
  struct Definition {
    std::string where;
    std::vector<size_t> seenBy;  // the sources that see it anyway
  };
  std::map<std::string, std::vector<Definition>> macros;
  // Where the first source that does not see the definition has the macro's word
  // ("file:line"); empty when none has it.
  const auto firstRewritten = [&](const std::string& name, const std::vector<size_t>& seenBy) {
    for (size_t j = 0; j < sources.size(); ++j) {
      int line = 0;
      if (std::count(seenBy.begin(), seenBy.end(), j) || !ContainsIdentifier(*sources[j], name, line)) continue;
      return Where(sources[j]->path, line);
    }
    return std::string();
  };
  const auto stray = [&](const MacroDefinition& m, const std::string& where, const std::vector<size_t>& seenBy) {
    if (m.name.rfind(kMacroPrefix, 0) == 0) return false;
    std::string own(kMacroPrefix);
    for (char c : m.name) own += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string rewritten = firstRewritten(m.name, seenBy);
    outcome.problems.push_back(prefix + "the macro " + m.name + " that " + where +
                               " leaves defined is not the project's own (" + std::string(kMacroPrefix) +
                               "...): batched, it rewrites every " + m.name + " after it" +
                               (rewritten.empty() ? "" : " (" + m.name + " in " + rewritten + " among them)") +
                               "; #undef it where it is done, or name it " + own);
    return true;
  };
  for (size_t i = 0; i < sources.size(); ++i) {
    for (size_t change : sources[i]->scanned.leftDefined) {
      const MacroDefinition& m = sources[i]->scanned.macroChanges[change].definition;
      const std::string where = Where(sources[i]->path, m.line);
      if (!stray(m, where, {i})) macros[m.name].push_back({where, {i}});
    }
  }
  for (const auto& [file, includer] : headers) {
    const std::vector<size_t>& by = reachedBy[file->path];
    for (size_t change : file->scanned.leftDefined) {
      const MacroDefinition& m = file->scanned.macroChanges[change].definition;
      const std::string where = Where(file->path, m.line) + includer;
      if (!stray(m, where, by)) macros[m.name].push_back({where, by});
    }
  }
  for (const auto& [name, definitions] : macros) {
    for (const Definition& definition : definitions) {
      const std::string rewritten = firstRewritten(name, definition.seenBy);
      if (rewritten.empty()) continue;
      outcome.problems.push_back(prefix + "the macro " + name + " that " + definition.where + " leaves defined rewrites " +
                                 name + " in " + rewritten + " when batched before it");
    }
  }
  for (const auto& [path, file] : tree.files) {
    if (file) outcome.read.push_back(path);
  }
  return outcome;
}

// [SECTION] The build's batches

bool ReadBatches(const std::string& unityDir, const std::string& root, std::vector<std::string>& files,
                 std::vector<std::string>& batches, std::string& error) {
  namespace fs = std::filesystem;
  files.clear();
  batches.clear();
  std::error_code failed;
  for (const fs::directory_entry& entry : fs::directory_iterator(unityDir, failed)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("unity_", 0) == 0 && (entry.path().extension() == ".cxx" || entry.path().extension() == ".c")) {
      batches.push_back(entry.path().string());
    }
  }
  if (failed || batches.empty()) {
    error = "no batches in " + unityDir + (failed ? " (" + failed.message() + ")" : "");
    return false;
  }
  std::sort(batches.begin(), batches.end());
  std::string base = Normal(fs::absolute(root).string());  // "/checkout/" of "/checkout/." too
  if (base.empty() || base.back() != '/') base += '/';
  for (const std::string& batch : batches) {
    std::ifstream in(batch);
    std::string line;
    while (std::getline(in, line)) {
      const size_t open = line.find("#include \"");
      if (open == std::string::npos) continue;
      const size_t start = open + 10;
      const size_t end = line.find('"', start);
      if (end == std::string::npos) continue;
      const std::string path = Normal(line.substr(start, end - start));
      if (path.rfind(base, 0) != 0) {
        error = batch + " batches " + path + ", which is not under " + base;
        return false;
      }
      files.push_back(path.substr(base.size()));
    }
  }
  return true;
}

}  // namespace FileLocalNames
