// What the sources a target compiles in batches keep to themselves, and where one would reach
// into another. The build compiles most targets' files 16 to a compiler run (CMake's unity
// build: the files #included one after another into one source), and which files share a
// batch shifts whenever a file is added or removed anywhere in the target. So a file's own
// names must be its own across the whole target, not only across today's batch, and nothing
// a file or a header it includes says may change what the files after it mean:
//   - two files' file-local names of one namespace are one name in a batch: a redefinition,
//     or two functions of other parameters made one overload set without a word;
//   - a file-local name that a header of the project declares in the same namespace is
//     ambiguous in a batch where a file before it included that header; one equal to a
//     namespace or a type a header declares there or around it hides that namespace or type
//     from the files after it ("Log::Print" meets a file-local Log);
//   - a using-directive, at any scope (a function's too), makes a namespace's names seen
//     beside every other file's file-local names: an unqualified call then picks among
//     both, silently;
//   - a macro a file or a header leaves defined rewrites every word of its spelling after it
//     (in the headers the files after it include first too): it must be the project's own
//     (OSTRELLE_...), and even so no word of a file that does not see its definition;
//   - a project macro that makes declarations at namespace scope makes file-local names the
//     check reads as such: it expands them.
// File-local: whatever a source declares at namespace scope in an anonymous namespace;
// static functions and variables; const, constexpr and inline variables; inline, constexpr
// and template functions (usable in that file alone); the types, enumerators, aliases,
// namespace aliases and using-declarations a source defines at namespace scope. Two equal
// aliases or using-declarations are one declaration and may stand in two files; GoogleTest's
// PrintTo, each test file's for its own type, is one name on purpose.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace FileLocalNames {

// [SECTION] Tokens
// A file's code as tokens, comments and preprocessor lines taken out: string and character
// literals (raw ones too) are single tokens, so no brace inside one counts. The text of a
// token points into the file's text.
enum class TokenKind { Identifier, Number, Literal, Punctuation };
struct Token {
  TokenKind kind;
  std::string_view text;
  int line;
};
struct Include {
  std::string path;
  bool quoted;  // "path" rather than <path>
  int line;
};
struct MacroDefinition {
  std::string name;
  bool functionLike = false;
  std::vector<std::string> parameters;  // a variadic one's last is "__VA_ARGS__" (or its own name)
  bool variadic = false;
  std::vector<Token> body;
  int line = 0;
};
// A #define (or an #undef, which names the macro alone), where the code's tokens reach it.
struct MacroChange {
  size_t at;  // the index in Scanned::tokens of the first token after it
  bool defines;
  MacroDefinition definition;
};
struct Scanned {
  std::vector<Token> tokens;           // the code, every branch of an #if but #if 0's
  std::vector<Token> directiveTokens;  // what the preprocessor's lines say, for the macros' check
  std::vector<Include> includes;
  std::vector<MacroChange> macroChanges;
  std::vector<size_t> leftDefined;  // the macroChanges of the #defines not #undef'd by the file's end, in order
};
// False with "line N: why" for a comment, literal or #if that does not end.
bool Scan(std::string_view text, Scanned& out, std::string& error);

// The file's tokens with the macros given (a header's, left defined) and its own #defines
// expanded, each from its #define to its #undef, as the compiler would: what a macro declares
// is then read as any declaration, at the line of the macro's use. Pasted and quoted words
// are kept in words.
std::vector<Token> ExpandMacros(const Scanned& scanned, const std::vector<const MacroDefinition*>& given,
                                std::deque<std::string>& words);

// [SECTION] Names
enum class NameKind { Function, Variable, Type, Enumerator, Alias, UsingDeclaration, NamespaceAlias, Namespace };
struct Declared {
  std::string scope;  // the named namespaces around it ("radar3d::Capture"), "" for the global one
  std::string name;
  NameKind kind;
  bool fileLocal;     // as a source's name (a header's are all declared for every includer)
  // In an anonymous namespace or static: never the definition of a name a header declares
  // (a const or a type at namespace scope may be), so a header's name is another thing.
  bool hidden = false;
  std::string same;   // an alias's or using-declaration's words: two equal ones are one declaration
  int line;
};
struct UsingEnum {
  std::string scope;
  std::string named;  // "Shade", "Palette::Tone"
  int line;
};
struct FileNames {
  std::vector<Declared> names;       // a namespace once for each time the file opens it
  std::vector<UsingEnum> usingEnums;  // at namespace scope: the enumerators they bring are not read
  std::set<std::string> opened;       // the named namespaces the file has code in
};
// Every name the tokens declare at namespace scope (what classes and functions declare inside
// is theirs). False with "line N: why" when the braces do not balance.
bool ReadNames(const std::vector<Token>& tokens, FileNames& out, std::string& error);
// The names of a scanned file, read with the macros given (a header's, left defined) and its
// own expanded: what the check reads of every file.
bool ReadExpandedNames(const Scanned& scanned, const std::vector<const MacroDefinition*>& given, FileNames& out,
                       std::string& error);

// [SECTION] The check of a target
// A file by its path from the checkout's root ("host/Log.h"); nullopt when there is none.
using ReadFile = std::function<std::optional<std::string>(const std::string& path)>;
struct Outcome {
  std::vector<std::string> problems;  // one line each, naming the files and the name
  int files = 0;                      // the target's batched sources
  int names = 0;                      // their file-local names
  std::vector<std::string> read;      // every file the check read, from the root: what it depends on
};
// The problems of one target whose batched sources are given from the root. Headers are found
// through the sources' includes: "a/b.h" from the root first, then beside the file.
Outcome CheckTarget(const std::string& target, const std::vector<std::string>& batched, const ReadFile& read);

// [SECTION] The build's batches
// The sources CMake batches for a target, from the unity sources it writes into the target's
// Unity folder (one #include of an absolute path a line), as paths from root; the unity
// sources themselves into batches. False with a reason when the folder holds no batch or
// names a file outside root.
bool ReadBatches(const std::string& unityDir, const std::string& root, std::vector<std::string>& files,
                 std::vector<std::string>& batches, std::string& error);

}  // namespace FileLocalNames
