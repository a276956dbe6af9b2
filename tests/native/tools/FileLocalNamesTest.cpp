// The file-local names check: what it reads as a source's own names (past strings, comments,
// raw strings, preprocessor lines and the bodies of classes and functions), what it refuses
// in a target's batched sources, and the whole program over batches as CMake writes them.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/native/TestSupport.h"
#include "tools/names/FileLocalNames.h"

namespace {

// The file-local names the check reads in a source (its own macros expanded), "scope::name"
// in the file's order.
std::vector<std::string> LocalNamesOf(const std::string& source, std::string& error) {
  // Scan fills this and ReadExpandedNames then takes it as input, so the two calls below have to
  // stay in this order.
  FileLocalNames::Scanned scanned;
  FileLocalNames::FileNames names;
  // Keeps the order of the declarations in the source, because each one is appended as it is met.
  // The tests compare whole vectors, so a change of order fails a case just as a missing name
  // does.
  std::vector<std::string> found;
  // The || stops at the first failure: names are read only from a source that scanned, and the
  // error of a failed scan cannot be replaced by one from the second step, since that step does
  // not run.
  if (!FileLocalNames::Scan(source, scanned, error) || !FileLocalNames::ReadExpandedNames(scanned, {}, names, error)) {
    // A refused source gives an empty list, the same result as a source with no file-local names.
    // A caller that must tell the two apart has to look at error.
    return found;
  }
  for (const FileLocalNames::Declared& d : names.names) {
    // The reader also reports declarations that are not file-local, so the flag decides what is
    // kept. An anonymous namespace adds nothing to the scope: Step inside "namespace
    // radar3d::Capture { namespace {" comes out as "radar3d::Capture::Step", while a static at
    // global scope has an empty scope and is listed by its bare name, as g_counter is.
    if (d.fileLocal) found.push_back(d.scope.empty() ? d.name : d.scope + "::" + d.name);
  }
  return found;
}

// [SECTION] Reading a source's names

struct NamesReadRow {
  std::string name;
  std::string source;
  // The expected spelling is the one LocalNamesOf builds, "scope::name" or the bare name at global
  // scope. Order and repeats count, because the vectors are compared element by element.
  std::vector<std::string> fileLocal;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of the row type. Without it a failing case would show the row as raw bytes. Each row type here
// has its own overload, which is harmless in a batch as long as the parameter types differ; the
// case GoogleTestsPrintersAreOneNameOnPurpose holds the check to that exception.
void PrintTo(const NamesReadRow& row, std::ostream* os) { *os << row.name; }

// Holds no state of its own: everything a case needs is in its row, so a new case is a new row in
// the table and needs no new code.
class FileLocalNamesReading : public ::testing::TestWithParam<NamesReadRow> {};

TEST_P(FileLocalNamesReading, FindsTheSourcesOwnNamesAndNoOthers) {
  std::string error;
  // The call finishes, and so fills error, before the failure message is streamed. A source that
  // was refused by mistake therefore fails here with the reason beside the empty list.
  EXPECT_EQ(LocalNamesOf(GetParam().source, error), GetParam().fileLocal) << error;
  // A successful read must also leave error empty. The list alone would not show a message set
  // along the way by a read that still returned the right names.
  EXPECT_EQ(error, "");
}

// Some results follow from C++ rules. kDark is listed because an unscoped enumerator belongs to
// the scope around its enum; kOn is not, as it needs Mode::. kPi and kName count without static,
// since a namespace-scope constant has internal linkage, but kElsewhere is extern. Macros are
// expanded first: OSTRELLE_COUNTER(Row, 1, 2) pastes Row and Count into "static int RowCount()",
// while the use after its #undef yields nothing. Both sides of an #ifdef are read, giving kWindows
// and kElse, but text under #if 0 is skipped, with its unbalanced quote and brace.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileLocalNamesReading,
    ::testing::Values(
        NamesReadRow{"EveryKindInAnAnonymousNamespace",
                     "namespace {\n"
                     "struct Row { int a; };\n"
                     "enum Shade { kDark, kLight = 2 };\n"
                     "enum class Mode { kOn };\n"
                     "using Rows = std::vector<Row>;\n"
                     "typedef int Count;\n"
                     "int g_count;\n"
                     "void Helper(int) {}\n"
                     "template <class T> T Twice(T t) { return t + t; }\n"
                     "}  // namespace\n",
                     {"Row", "Shade", "kDark", "kLight", "Mode", "Rows", "Count", "g_count", "Helper", "Twice"}},
        NamesReadRow{"StaticsAndConstantsOfANamedNamespace",
                     "namespace Host {\n"
                     "static int Counter() { return 1; }\n"
                     "constexpr float kPi = 3.14f;\n"
                     "const char* const kName = \"x\";\n"
                     "inline constexpr int kInline = 2;\n"
                     "int Exported();\n"
                     "int g_shared = 0;\n"
                     "extern const int kElsewhere;\n"
                     "void Widget::Defined() {}\n"
                     "}\n",
                     {"Host::Counter", "Host::kPi", "Host::kName", "Host::kInline"}},
        NamesReadRow{"BracesInLiteralsCommentsAndBodiesHideNothing",
                     "namespace {\n"
                     "const char* kOpen = \"{ not a brace \\\" still\";\n"
                     "const char kBrace = '}';\n"
                     "const char* kRaw = R\"x(} \" still the string\n )\" )x\";\n"
                     "// } a comment \\\n"
                     "   } its next line\n"
                     "/* } and\n   another */\n"
                     "#define CLOSE }\n"
                     "struct Holder {\n"
                     "  static int member;\n"
                     "  void Method() { int local = 0; (void)local; }\n"
                     "};\n"
                     "int Body() { static int inside = 0; return inside; }\n"
                     "int kAfter = 1'000;\n"
                     "}\n",
                     {"kOpen", "kBrace", "kRaw", "Holder", "Body", "kAfter"}},
        NamesReadRow{"TestMacrosConstructorsAndPointersToFunctions",
                     "TEST(Suite, Name) { int inTest = 0; }\n"
                     "INSTANTIATE_TEST_SUITE_P(Rows, Suite, ::testing::Values(1, 2));\n"
                     "BENCHMARK(Frame)->Arg(1)->Arg(2);\n"
                     "Widget::Widget(int a) : a_(a), b_{a, 2} { int inBody = 0; }\n"
                     "static void (*g_hook)(int) = nullptr;\n"
                     "static int kLast = 3;\n",
                     {"g_hook", "kLast"}},
        NamesReadRow{"NestedNamespacesAndExternC",
                     "namespace radar3d::Capture {\n"
                     "namespace {\n"
                     "using render::Device;\n"
                     "namespace fs = std::filesystem;\n"
                     "int Step() { return 0; }\n"
                     "}\n"
                     "}\n"
                     "extern \"C\" {\n"
                     "static int g_counter;\n"
                     "}\n"
                     "namespace { namespace detail { int Helper(); } }\n",
                     {"radar3d::Capture::Device", "radar3d::Capture::fs", "radar3d::Capture::Step", "g_counter",
                      "detail", "detail::Helper"}},
        NamesReadRow{"SpecialisationsAndOperatorsAreNoNames",
                     "template <> struct std::hash<Key> { size_t operator()(const Key&) const { return 0; } };\n"
                     "namespace {\n"
                     "bool operator==(const Key& a, const Key& b) { return a.v == b.v; }\n"
                     "template <> int Twice<int>(int* t) { return *t; }\n"
                     "const auto kLess = [](int a, int b) { return a < b; };\n"
                     "std::array<int, 2> kPair = {1, 2}, kOther{3, 4};\n"
                     "}\n",
                     {"kLess", "kPair", "kOther"}},
        NamesReadRow{"WhatTheFilesOwnMacrosDeclare",
                     "#define OSTRELLE_COUNTER(name, ...) static int name##Count() { return __VA_ARGS__; }\n"
                     "#define OSTRELLE_TABLE(name) const char* const k##name = #name;\n"
                     "#define OSTRELLE_NOTHING\n"
                     "OSTRELLE_COUNTER(Row, 1, 2)\n"
                     "namespace Menu {\n"
                     "OSTRELLE_TABLE(Title)\n"
                     "OSTRELLE_NOTHING static int kAfter;\n"
                     "int Body() { OSTRELLE_COUNTER(Inner, 0) return 0; }\n"
                     "struct Holder { OSTRELLE_TABLE(Member) };\n"
                     "}\n"
                     "#undef OSTRELLE_COUNTER\n"
                     "OSTRELLE_COUNTER(Gone)\n",
                     {"RowCount", "Menu::kTitle", "Menu::kAfter", "Menu::Holder"}},
        NamesReadRow{"EveryBranchButIfZeros",
                     "#if 0\n"
                     "static int kDead = 'unbalanced;\n"
                     "{\n"
                     "#endif\n"
                     "#ifdef _WIN32\n"
                     "static int kWindows;\n"
                     "#else\n"
                     "static int kElse;\n"
                     "#endif\n"
                     "#if 0\n"
                     "static int kDeadToo;\n"
                     "#else\n"
                     "static int kLive;\n"
                     "#endif\n",
                     {"kWindows", "kElse", "kLive"}}),
    ::testsupport::RowName<NamesReadRow>);

struct NamesRefusedRow {
  std::string name;
  std::string source;
  std::string error;
};

void PrintTo(const NamesRefusedRow& row, std::ostream* os) { *os << row.name; }

// A separate suite from the reading one because the expectation differs: here the text of the
// error is the result, and the names are of no interest.
class FileLocalNamesRefusing : public ::testing::TestWithParam<NamesRefusedRow> {};

TEST_P(FileLocalNamesRefusing, SaysWhereTheSourceCannotBeRead) {
  std::string error;
  // The returned list is dropped on purpose. If the source were accepted by mistake, error would
  // stay empty and the comparison below would fail, as each row expects a message.
  LocalNamesOf(GetParam().source, error);
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileLocalNamesRefusing,
    ::testing::Values(NamesRefusedRow{"ACommentThatDoesNotEnd", "int a;\n/* open\n", "line 2: a comment that does not end"},
                      NamesRefusedRow{"AStringPastItsLine", "const char* s = \"open\nint b;\n",
                                      "line 1: a string that does not end on its line"},
                      NamesRefusedRow{"ABraceThatDoesNotClose", "namespace {\nint f() {\n",
                                      "line 2: a '{' that does not close"},
                      NamesRefusedRow{"ABraceThatClosesNothing", "int a;\n}\n", "line 2: a '}' that closes nothing"},
                      NamesRefusedRow{"AnIfThatDoesNotEnd", "#ifdef X\nint a;\n", "line 1: an #if that does not end"},
                      NamesRefusedRow{"CrossedBrackets", "int f() {\n(void)g(];\n}\n",
                                      "line 2: a ']' where the '(' of line 2 should close"}),
    ::testsupport::RowName<NamesRefusedRow>);

// [SECTION] The check of a target

struct TargetCheckRow {
  std::string name;
  // Maps a path to the text of the file. The keys must be spelled from the root, because the check
  // looks files up by that form: an #include "GameOperations.h" written in host/GameOperations.cpp
  // has to be resolved to "host/GameOperations.h" before it is found here.
  std::map<std::string, std::string> files;  // the checkout, from its root
  // The sources of the target in batch order. Headers are left out, as the check reaches them
  // through the sources' #include lines. A path may be missing from files, as gone.cpp is, to test
  // the report of a source that does not exist.
  std::vector<std::string> batched;
  // Compared element by element, so the order is part of the expectation, and it need not be the
  // batch order. In UsingDirectivesOfAHeaderAndOfAMacro the line for b.cpp comes before the one
  // for view.h, though a.cpp, which includes that header, is batched first.
  std::vector<std::string> problems;  // the whole lines, in the check's order
};

void PrintTo(const TargetCheckRow& row, std::ostream* os) { *os << row.name; }

// Sources in one batch are compiled as a single translation unit. Anonymous namespaces inside the
// same enclosing namespace then become one namespace, and statics of the same scope meet too, so
// names that were private to their files can clash or quietly overload each other. The scope is
// part of the comparison: A's Step and B's Step stay two names.
class FileLocalNamesCheck : public ::testing::TestWithParam<TargetCheckRow> {};

// Rows with no expected problems guard against false alarms and matter as much as the others. Two
// files may both have a file-local namespace detail, since a namespace can be reopened and only
// its members could clash; Rows and Columns do not. Two equal using-declarations name one thing,
// so they pass, whereas games::TestGame and testsupport::TestGame under the same short name do
// not.
TEST_P(FileLocalNamesCheck, RefusesWhatABatchWouldMix) {
  const TargetCheckRow& row = GetParam();
  // Stands in for the disk, so a case needs no files. The lambda holds row by reference, which is
  // fine because the parameter outlives the test body and the lambda is used only within it.
  const FileLocalNames::ReadFile read = [&](const std::string& path) -> std::optional<std::string> {
    const auto found = row.files.find(path);
    // No value means that the file does not exist, which is different from an empty string, a file
    // with nothing in it. For a batched source it becomes the problem "no such file". Headers
    // outside the map, such as <vector> in some rows, add no problem of their own to the expected
    // lists.
    if (found == row.files.end()) return std::nullopt;
    return found->second;
  };
  // The first argument is the name of the target, which opens each problem line as "lib: ". The
  // expected strings in the table all depend on this exact word.
  EXPECT_EQ(FileLocalNames::CheckTarget("lib", row.batched, read).problems, row.problems);
}

// Shared by several rows whose expected messages point to host/GameOperations.h:3, the line of
// FindPlayerPed. A line added above the declaration would shift that number and break them.
const std::string kGameOperationsHeader = "#pragma once\nnamespace Host {\nint FindPlayerPed();\n}\n";

// The line the check gives a using-directive of the namespace, after the file's name.
std::string Directive(const std::string& nominated) {
  // The namespace is repeated in the text just as the directive spells it, qualifiers included:
  // std::chrono gives "using std::chrono::Name;". The place is not part of the result, so each row
  // puts "lib: ", the file and the line in front of it.
  return "'using namespace " + nominated + "' makes " + nominated +
         "'s names seen beside every batched file's own, at any scope; qualify them (" + nominated +
         "::Name) or name each in a using-declaration (using " + nominated + "::Name;)";
}

// Macros left defined fall under two rules. One with the OSTRELLE_ prefix is a problem only where
// another batched source uses the word, even just in an #ifdef; any other is a problem by itself,
// as Count is though b.cpp never writes it. The suggested name is the prefix plus the name in
// capitals: Count becomes OSTRELLE_COUNT. AConstantItsOwnHeaderDeclaresExtern passes because the
// earlier extern declaration gives kName external linkage, so its definition in Keys.cpp is not
// file-local.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileLocalNamesCheck,
    ::testing::Values(
        TargetCheckRow{"TheTrainersTwoLists",
                       {{"trainer/TrainerExports.cpp", "namespace {\nenum List : int { kVehicles };\n}\n"},
                        {"trainer/pages/AnimationsPage.cpp", "namespace {\n\nstruct List { int rows; };\n}\n"}},
                       {"trainer/TrainerExports.cpp", "trainer/pages/AnimationsPage.cpp"},
                       {"lib: List is file-local in trainer/TrainerExports.cpp:2 and trainer/pages/AnimationsPage.cpp:3 "
                        "(the global namespace): in one batch they are one name"}},
        TargetCheckRow{"OneNameInTwoNamespacesIsTwo",
                       {{"a.cpp", "namespace A { namespace { int Step(); } }\n"},
                        {"b.cpp", "namespace B { static int Step(); }\n"}},
                       {"a.cpp", "b.cpp"},
                       {}},
        TargetCheckRow{"AFileLocalNamespaceOfTwoFilesIsOne",
                       {{"a.cpp", "namespace {\nnamespace detail {\nint Rows();\n}\n}\n"},
                        {"b.cpp", "namespace {\nnamespace detail {\nint Columns();\n}\n}\n"}},
                       {"a.cpp", "b.cpp"},
                       {}},
        TargetCheckRow{"FunctionsOfOtherParametersMadeOneOverloadSet",
                       {{"a.cpp", "static void Draw(int) {}\n"},
                        {"b.cpp", "namespace {\nvoid Draw(float) {}\n}\n"},
                        {"c.cpp", "namespace {\nvoid Draw(char) {}\n}\n"}},
                       {"a.cpp", "b.cpp", "c.cpp"},
                       {"lib: Draw is file-local in a.cpp:1, b.cpp:2 and c.cpp:2 (the global namespace): in one batch "
                        "they are one name"}},
        TargetCheckRow{"EqualUsingDeclarationsAreOne",
                       {{"a.cpp", "using Palette::kWhite;\n"}, {"b.cpp", "namespace { using Palette::kWhite; }\n"}},
                       {"a.cpp", "b.cpp"},
                       {}},
        TargetCheckRow{"UsingDeclarationsOfTwoThings",
                       {{"a.cpp", "using games::TestGame;\n"}, {"b.cpp", "using testsupport::TestGame;\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: TestGame is file-local in a.cpp:1 and b.cpp:1 (the global namespace): in one batch they "
                        "are one name"}},
        TargetCheckRow{"AHeaderAnotherSourceIncludes",
                       {{"host/GameOperations.h", kGameOperationsHeader},
                        {"host/GameOperations.cpp", "#include \"host/GameOperations.h\"\n"},
                        {"host/GameState.cpp", "namespace Host {\nnamespace {\nint FindPlayerPed() { return 0; }\n}\n}\n"}},
                       {"host/GameOperations.cpp", "host/GameState.cpp"},
                       {"lib: FindPlayerPed is file-local in host/GameState.cpp:3 and declared by "
                        "host/GameOperations.h:3, which host/GameOperations.cpp includes (namespace Host): batched after "
                        "it, the name is ambiguous"}},
        TargetCheckRow{"AHiddenNameBesideAHeaderTheSourceIncludesItself",
                       {{"host/GameOperations.h", kGameOperationsHeader},
                        {"host/GameOperations.cpp", "#include \"GameOperations.h\"\n"},
                        {"host/GameState.cpp",
                         "#include \"host/GameOperations.h\"\nnamespace Host {\nstatic int FindPlayerPed(int) { return 0; }\n}\n"}},
                       {"host/GameOperations.cpp", "host/GameState.cpp"},
                       {"lib: FindPlayerPed is file-local in host/GameState.cpp:3 and declared by "
                        "host/GameOperations.h:3, which host/GameOperations.cpp includes (namespace Host): batched after "
                        "it, the name is ambiguous"}},
        TargetCheckRow{"AnAnonymousRecordShadowingAHeadersGlobal",
                       {{"phone/apps/CallsApp.h", "#pragma once\nstruct CallsState { int dialled; };\nextern CallsState g_calls;\n"},
                        {"tests/PhoneUiTest.cpp", "#include \"phone/apps/CallsApp.h\"\n"},
                        {"tests/TrainerAppTest.cpp",
                         "#include \"phone/apps/CallsApp.h\"\nnamespace {\nstruct Calls { int count; };\nCalls g_calls;\n}\n"}},
                       {"tests/PhoneUiTest.cpp", "tests/TrainerAppTest.cpp"},
                       {"lib: g_calls is file-local in tests/TrainerAppTest.cpp:4 and declared by "
                        "phone/apps/CallsApp.h:3, which tests/PhoneUiTest.cpp includes (the global namespace): batched "
                        "after it, the name is ambiguous"}},
        TargetCheckRow{"AConstantItsOwnHeaderDeclaresExtern",
                       {{"data/Keys.h", "#pragma once\nnamespace Keys {\nextern const char* const kName;\n}\n"},
                        {"data/Keys.cpp", "#include \"data/Keys.h\"\nnamespace Keys {\nconst char* const kName = \"x\";\n}\n"},
                        {"data/Use.cpp", "#include \"data/Keys.h\"\n"}},
                       {"data/Keys.cpp", "data/Use.cpp"},
                       {}},
        TargetCheckRow{"AHeaderNoOtherSourceIncludes",
                       {{"host/GameOperations.h", kGameOperationsHeader},
                        {"host/GameState.cpp", "namespace Host {\nstatic int FindPlayerPed() { return 0; }\n}\n"}},
                       {"host/GameState.cpp"},
                       {}},
        TargetCheckRow{"ANameAnotherSourceDeclaresForTheProgram",
                       {{"a.cpp", "int Shared() { return 1; }\n"}, {"b.cpp", "namespace {\nint Shared(int) { return 2; }\n}\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: Shared is file-local in b.cpp:2 and declared for the whole program by a.cpp:1 (the global "
                        "namespace): batched after it, the name is ambiguous"}},
        TargetCheckRow{"UsingDirectivesAtAnyScope",
                       {{"a.cpp", "#include <vector>\n\nusing namespace render;\n"},
                        {"b.cpp", "namespace Preview {\nnamespace {\nusing namespace render;\n}\n}\n"},
                        {"c.cpp", "namespace radar3d {\nvoid Draw() {\n  const int frames = 0;\n  using namespace std::chrono;\n"
                                  "  (void)frames;\n}\n}\n"}},
                       {"a.cpp", "b.cpp", "c.cpp"},
                       {"lib: a.cpp:3: " + Directive("render"), "lib: b.cpp:3: " + Directive("render"),
                        "lib: c.cpp:4: " + Directive("std::chrono")}},
        // A function's directive makes Maths::Scale(int) and another file's file-local
        // Scale(long) one overload set: the call takes the other file's, with no warning.
        TargetCheckRow{"AFunctionsUsingDirectiveBesideAnotherFilesFunction",
                       {{"a.cpp", "namespace {\nlong Scale(long v) { return v * 2; }\n}\n"},
                        {"maths.h", "#pragma once\nnamespace Maths {\nint Scale(int v);\n}\n"},
                        {"b.cpp", "#include \"maths.h\"\nint Six() {\n  using namespace Maths;\n  return Scale(3L);\n}\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: b.cpp:3: " + Directive("Maths")}},
        TargetCheckRow{"UsingDirectivesOfAHeaderAndOfAMacro",
                       {{"view.h", "#pragma once\nnamespace View {\nusing namespace render;\n}\n"},
                        {"a.cpp", "#include \"view.h\"\n"},
                        {"b.cpp", "#define OSTRELLE_RENDER_NAMES using namespace render;\n#undef OSTRELLE_RENDER_NAMES\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: b.cpp:1: " + Directive("render"), "lib: view.h:3 (which a.cpp includes): " + Directive("render")}},
        TargetCheckRow{"AUsingEnumAtNamespaceScope",
                       {{"a.cpp", "using enum Palette::Tone;\nvoid Paint() {\n  using enum Palette::Shade;\n}\n"}},
                       {"a.cpp"},
                       {"lib: a.cpp:1: 'using enum Palette::Tone' in the global namespace brings names this check cannot "
                        "read; qualify them (Palette::Tone::Name), or bring them inside the functions"}},
        TargetCheckRow{"AMacroASourceLeavesDefined",
                       {{"a.cpp", "#define OSTRELLE_RECORD(x) x\n"}, {"b.cpp", "\nint OSTRELLE_RECORD = 0;\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: the macro OSTRELLE_RECORD that a.cpp:1 leaves defined rewrites OSTRELLE_RECORD in b.cpp:2 "
                        "when batched before it"}},
        TargetCheckRow{"AMacroItsSourceTakesBack",
                       {{"a.cpp", "#define RECORD(x) x\nint y = RECORD(1);\n#undef RECORD\n"}, {"b.cpp", "int RECORD = 0;\n"}},
                       {"a.cpp", "b.cpp"},
                       {}},
        TargetCheckRow{"AHeadersMacroASourceDoesNotSee",
                       {{"flags.h", "#pragma once\n#define OSTRELLE_FLAG 1\n"},
                        {"a.cpp", "#include \"flags.h\"\n"},
                        {"b.cpp", "#ifdef OSTRELLE_FLAG\n#endif\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: the macro OSTRELLE_FLAG that flags.h:2 (which a.cpp includes) leaves defined rewrites "
                        "OSTRELLE_FLAG in b.cpp:1 when batched before it"}},
        // Count is no word of a source here: a header b.cpp includes first, after a.cpp's,
        // would meet it all the same.
        TargetCheckRow{"MacrosNotTheProjectsOwn",
                       {{"calls.h", "#pragma once\n#if defined(_WIN32)\n#define CALLING __stdcall\n#else\n#define CALLING\n#endif\n"
                                    "#define OSTRELLE_CALLING CALLING\n"},
                        {"a.cpp", "#include \"calls.h\"\n#define Count 3\n"},
                        {"b.cpp", "#include <vector>\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: the macro Count that a.cpp:2 leaves defined is not the project's own (OSTRELLE_...): "
                        "batched, it rewrites every Count after it; #undef it where it is done, or name it OSTRELLE_COUNT",
                        "lib: the macro CALLING that calls.h:5 (which a.cpp includes) leaves defined is not the project's "
                        "own (OSTRELLE_...): batched, it rewrites every CALLING after it; #undef it where it is done, or "
                        "name it OSTRELLE_CALLING"}},
        TargetCheckRow{"AHeadersStrayMacroNamesAWordItRewrites",
                       {{"host/Log.h", "#pragma once\nnamespace Log {\nvoid Shut();\n}\n#define Close Shut\n"},
                        {"host/Log.cpp", "#include \"host/Log.h\"\nvoid Log::Close() {}\n"},
                        {"data/Settings.cpp", "namespace Settings {\n\nvoid Close() {}\n}\n"}},
                       {"host/Log.cpp", "data/Settings.cpp"},
                       {"lib: the macro Close that host/Log.h:5 (which host/Log.cpp includes) leaves defined is not the "
                        "project's own (OSTRELLE_...): batched, it rewrites every Close after it (Close in "
                        "data/Settings.cpp:3 among them); #undef it where it is done, or name it OSTRELLE_CLOSE"}},
        TargetCheckRow{"AFileLocalNameBesideAHeadersNamespace",
                       {{"host/Log.h", "#pragma once\nnamespace Log {\nvoid Print(const char* line);\n}\n"},
                        {"phone/Lines.cpp", "namespace {\nstruct Log { int lines; };\n}\n"},
                        {"phone/Calls.cpp", "#include \"host/Log.h\"\nvoid Ring() { Log::Print(\"ring\"); }\n"}},
                       {"phone/Lines.cpp", "phone/Calls.cpp"},
                       {"lib: Log is file-local in phone/Lines.cpp:2 (the global namespace) and the name of a namespace "
                        "of the global namespace, declared by host/Log.h:2, which phone/Calls.cpp includes: batched "
                        "beside it, the name is ambiguous"}},
        TargetCheckRow{"AFileLocalNameHidingATypeAroundIt",
                       {{"kit/Rect.h", "#pragma once\nstruct Rect { int x, y; };\nnamespace Ui {\nvoid Fill(Rect r);\n}\n"},
                        {"ui/Bars.cpp", "namespace Ui {\nnamespace {\nint Rect(int w) { return w; }\n}\n}\n"},
                        {"ui/Fill.cpp", "#include \"kit/Rect.h\"\nnamespace Ui {\nvoid Fill(Rect) {}\n}\n"}},
                       {"ui/Bars.cpp", "ui/Fill.cpp"},
                       {"lib: Rect is file-local in ui/Bars.cpp:3 (namespace Ui) and the name of a type of the global "
                        "namespace, declared by kit/Rect.h:2, which ui/Fill.cpp includes: batched before the code of "
                        "namespace Ui, the name means the file-local one there"}},
        TargetCheckRow{"ANameAroundAHeadersWhereNoOtherFileHasCode",
                       {{"kit/Rect.h", "#pragma once\nstruct Rect { int x, y; };\nnamespace Log {\n}\n"},
                        {"ui/Bars.cpp", "namespace Ui {\nnamespace {\nint Rect(int w) { return w; }\n}\n}\n"},
                        {"ui/Fill.cpp", "#include \"kit/Rect.h\"\nnamespace Draw {\nvoid Fill(Rect) {}\n}\n"},
                        {"ui/Own.cpp", "namespace Log {\nnamespace {\nint Lines() { return 0; }\n}\n}\n"}},
                       {"ui/Bars.cpp", "ui/Fill.cpp", "ui/Own.cpp"},
                       {}},
        TargetCheckRow{"NamesAHeadersMacroMakes",
                       {{"kit/Helpers.h", "#pragma once\n#define OSTRELLE_STEP(name) \\\n  static int name() { return 1; }\n"},
                        {"a.cpp", "#include \"kit/Helpers.h\"\nOSTRELLE_STEP(Advance)\n"},
                        {"b.cpp", "#include \"kit/Helpers.h\"\n\nOSTRELLE_STEP(Advance)\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: Advance is file-local in a.cpp:2 and b.cpp:3 (the global namespace): in one batch they are "
                        "one name"}},
        TargetCheckRow{"NamesAFilesOwnMacroPastes",
                       {{"a.cpp", "namespace {\n#define OSTRELLE_GETTER(field) int Get##field() { return 0; }\n"
                                  "OSTRELLE_GETTER(Row)\n#undef OSTRELLE_GETTER\n}\n"},
                        {"b.cpp", "static int GetRow() { return 1; }\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: GetRow is file-local in a.cpp:3 and b.cpp:1 (the global namespace): in one batch they are "
                        "one name"}},
        TargetCheckRow{"EnumeratorsAMacroMakes",
                       {{"a.cpp", "#define OSTRELLE_TONE(name) k##name,\nnamespace {\nenum Tone {\n  OSTRELLE_TONE(Dark)\n"
                                  "  kLight\n};\n}\n#undef OSTRELLE_TONE\n"},
                        {"b.cpp", "static int kDark = 1;\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: kDark is file-local in a.cpp:4 and b.cpp:1 (the global namespace): in one batch they are "
                        "one name"}},
        TargetCheckRow{"GoogleTestsPrintersAreOneNameOnPurpose",
                       {{"a.cpp", "namespace {\nvoid PrintTo(const RowA& r, std::ostream* os);\n}\n"},
                        {"b.cpp", "namespace {\nvoid PrintTo(const RowB& r, std::ostream* os);\n}\n"}},
                       {"a.cpp", "b.cpp"},
                       {}},
        TargetCheckRow{"ASourceThatCannotBeRead",
                       {{"a.cpp", "namespace {\n"}},
                       {"a.cpp", "gone.cpp"},
                       {"lib: a.cpp: cannot be read, line 1: a '{' that does not close", "lib: gone.cpp: no such file"}}),
    ::testsupport::RowName<TargetCheckRow>);

// [SECTION] The program over CMake's batches

// The program's exit status (-1 when it did not exit), what it printed into out.
int RunProgram(const std::string& arguments, const std::string& out) {
  // OSTRELLE_NAMES_TOOL has to be defined by the build as the program's path. The order of the
  // redirections matters: standard output goes to the file first and 2>&1 then sends errors to the
  // same place, so a test sees both. Each run truncates the file, so reading it afterwards gives
  // the output of the latest run only.
  const int status = std::system((std::string(OSTRELLE_NAMES_TOOL) + " " + arguments + " > " + out + " 2>&1").c_str());
  // system() returns a wait status, not the exit code itself; on Linux an exit code of 1 arrives
  // as 256, so it has to be unpacked before it is compared. The -1 can match neither 0 nor 1, the
  // two results the tests expect. Nor can the 127 a shell gives for a command it cannot find.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The files given under dir/checkout, and beside it a Unity folder batching the sources
// given, one to a unity source as CMake writes them. The checkout's path.
std::string LayCheckout(const testsupport::TempDir& dir, const std::map<std::string, std::string>& files,
                        const std::vector<std::string>& batched) {
  for (const auto& [path, text] : files) {
    // The folders must exist before the file can be written. Calling this for each file is
    // harmless, as folders already made, such as trainer/ when trainer/pages/ is due, are left
    // alone.
    std::filesystem::create_directories(std::filesystem::path(dir / ("checkout/" + path)).parent_path());
    testsupport::WriteFile(dir / ("checkout/" + path), text);
  }
  std::filesystem::create_directories(dir / "Unity");
  // Resolves symbolic links, which the path of a temporary folder may contain, so the root and the
  // paths written into the unity sources share one spelling. canonical() throws when the path does
  // not exist, so this must follow the loop above, and files must hold at least one entry for the
  // checkout folder to be there.
  const std::string checkout = std::filesystem::canonical(dir / "checkout").string();
  for (size_t i = 0; i < batched.size(); ++i) {
    // For index 0 the file is Unity/unity_0_cxx.cxx. The source is included by its absolute path,
    // while the program's messages name it from the root, so the program has to take the
    // checkout's path off. With one source to a unity file, a clash between two sources shows that
    // the whole folder is compared as one target and not each unity file by itself.
    testsupport::WriteFile(dir / ("Unity/unity_" + std::to_string(i) + "_cxx.cxx"),
                           "/* generated by CMake */\n\n#include \"" + checkout + "/" + batched[i] + "\"\n\n");
  }
  return checkout;
}

// Runs the real executable twice over one checkout, first with a clash and then with the clash
// renamed away, so that the exit status and the printed text are both tested on either side.
TEST(FileLocalNamesProgram, ReadsTheBatchesCMakeWroteAndNamesBothFiles) {
  const testsupport::TempDir dir;
  const std::string checkout =
      LayCheckout(dir,
                  {{"trainer/TrainerExports.cpp", "namespace {\nenum List : int { kVehicles };\n}\n"},
                   {"trainer/pages/AnimationsPage.cpp", "namespace {\nstruct List { int rows; };\n}\n"}},
                  {"trainer/TrainerExports.cpp", "trainer/pages/AnimationsPage.cpp"});
  // A target is given as name=folder. The name is free text to the check and comes back at the
  // head of each problem, so the expected output below repeats ostrelle_phone.
  const std::string arguments = "--root " + checkout + " ostrelle_phone=" + (dir / "Unity");
  EXPECT_EQ(RunProgram(arguments, dir / "out"), 1);
  EXPECT_EQ(testsupport::ReadFile(dir / "out"),
            "file-local names: ostrelle_phone: List is file-local in trainer/TrainerExports.cpp:2 and "
            "trainer/pages/AnimationsPage.cpp:2 (the global namespace): in one batch they are one name\n"
            "file-local names: 1 problems in the batched sources of 1 targets\n");

  // Only the source is rewritten. The Unity folder still includes it by the same path, so the
  // second run reads the new text without laying out the batches again.
  testsupport::WriteFile(dir / "checkout/trainer/pages/AnimationsPage.cpp", "namespace {\nstruct AnimationList { int rows; };\n}\n");
  EXPECT_EQ(RunProgram(arguments, dir / "out"), 0);
  // The three names are List and kVehicles from the first file and AnimationList from the second.
  // The member rows is not counted, since it belongs to its struct.
  EXPECT_EQ(testsupport::ReadFile(dir / "out"),
            "file-local names: 2 batched sources of 1 targets, 3 file-local names, each its file's own\n");
  // The checkout as a shell may spell it.
  EXPECT_EQ(RunProgram("--root " + checkout + "/. ostrelle_phone=" + (dir / "Unity"), dir / "out"), 0)
      << testsupport::ReadFile(dir / "out");
}

// As a step of the build: the stamp stands only after a check that passed (a failed one
// removes the last), and the depfile names every file read, so make runs it again when a
// header changes too.
TEST(FileLocalNamesProgram, AsABuildStepStampsAPassAndNamesWhatItRead) {
  const testsupport::TempDir dir;
  const std::string checkout =
      LayCheckout(dir,
                  {{"kit/Rows.h", "#pragma once\nnamespace Rows {\nint Count();\n}\n"},
                   {"kit/Rows.cpp", "#include \"kit/Rows.h\"\nint Rows::Count() { return 0; }\n"}},
                  {"kit/Rows.cpp"});
  // Made canonical so that the batch path expected in the depfile has the same spelling as the one
  // given to the program. It can only be done after LayCheckout has created the folder.
  const std::string unity = std::filesystem::canonical(dir / "Unity").string();
  const std::string batch = unity + "/unity_0_cxx.cxx";
  // The stamp's path is passed on as it is, not made canonical, and the depfile is expected to
  // open with exactly that text. make matches a rule to its target by name, so another spelling of
  // the same file would not tie the dependencies to the stamp.
  const std::filesystem::path stamp = dir / "names.stamp";
  const std::filesystem::path depfile = dir / "names.d";
  const std::string arguments =
      "--root " + checkout + " --stamp " + stamp.string() + " --depfile " + depfile.string() + " lib=" + unity;
  EXPECT_EQ(RunProgram(arguments, dir / "out"), 0) << testsupport::ReadFile(dir / "out");
  EXPECT_TRUE(std::filesystem::exists(stamp));
  // In the order of their paths ("checkout" sorts after "Unity").
  EXPECT_EQ(testsupport::ReadFile(depfile), stamp.string() + ": \\\n  " + batch + " \\\n  " + checkout +
                                                "/kit/Rows.cpp \\\n  " + checkout + "/kit/Rows.h\n");

  // The directive goes into the header, while the batched source stays as it was. The failure that
  // follows shows that headers are checked through the sources that include them and are read
  // afresh on each run.
  testsupport::WriteFile(dir / "checkout/kit/Rows.h", "#pragma once\nusing namespace std;\nnamespace Rows {\nint Count();\n}\n");
  EXPECT_EQ(RunProgram(arguments, dir / "out"), 1);
  // The stamp from the passing run above must be gone. Left in place, it could make the step look
  // done although the check had failed.
  EXPECT_FALSE(std::filesystem::exists(stamp));
  // Searches for the start of the message instead of comparing the whole output, so the advice
  // that follows the directive and the summary line can change without touching this test.
  EXPECT_NE(testsupport::ReadFile(dir / "out").find("lib: kit/Rows.h:2 (which kit/Rows.cpp includes): 'using namespace std'"),
            std::string::npos)
      << testsupport::ReadFile(dir / "out");
  // After a failure, too, the depfile must name the header, whether it was written again or left
  // from the passing run; the header is where the mistake has to be corrected.
  EXPECT_NE(testsupport::ReadFile(depfile).find(checkout + "/kit/Rows.h"), std::string::npos);
}

}  // namespace
