// The file-local names check: what it reads as a source's own names (past strings, comments,
// raw strings, preprocessor lines and the bodies of classes and functions), what it refuses
// in a target's batched sources, and the whole program over batches as CMake writes them.
#include <cstdlib>
#include <filesystem>

#include "tests/native/TestSupport.h"
#include "tools/names/FileLocalNames.h"

namespace {

// The file-local names the check reads in a source, "scope::name" in the file's order.
std::vector<std::string> LocalNamesOf(const std::string& source, std::string& error) {
  FileLocalNames::Scanned scanned;
  FileLocalNames::FileNames names;
  std::vector<std::string> found;
  if (!FileLocalNames::Scan(source, scanned, error) || !FileLocalNames::ReadNames(scanned.tokens, names, error)) {
    return found;
  }
  for (const FileLocalNames::Declared& d : names.names) {
    if (d.fileLocal) found.push_back(d.scope.empty() ? d.name : d.scope + "::" + d.name);
  }
  return found;
}

// [SECTION] Reading a source's names

struct NamesReadRow {
  std::string name;
  std::string source;
  std::vector<std::string> fileLocal;
};

void PrintTo(const NamesReadRow& row, std::ostream* os) { *os << row.name; }

class FileLocalNamesReading : public ::testing::TestWithParam<NamesReadRow> {};

TEST_P(FileLocalNamesReading, FindsTheSourcesOwnNamesAndNoOthers) {
  std::string error;
  EXPECT_EQ(LocalNamesOf(GetParam().source, error), GetParam().fileLocal) << error;
  EXPECT_EQ(error, "");
}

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
                      "detail::Helper"}},
        NamesReadRow{"SpecialisationsAndOperatorsAreNoNames",
                     "template <> struct std::hash<Key> { size_t operator()(const Key&) const { return 0; } };\n"
                     "namespace {\n"
                     "bool operator==(const Key& a, const Key& b) { return a.v == b.v; }\n"
                     "template <> int Twice<int>(int* t) { return *t; }\n"
                     "const auto kLess = [](int a, int b) { return a < b; };\n"
                     "std::array<int, 2> kPair = {1, 2}, kOther{3, 4};\n"
                     "}\n",
                     {"kLess", "kPair", "kOther"}},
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

class FileLocalNamesRefusing : public ::testing::TestWithParam<NamesRefusedRow> {};

TEST_P(FileLocalNamesRefusing, SaysWhereTheSourceCannotBeRead) {
  std::string error;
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
  std::map<std::string, std::string> files;  // the checkout, from its root
  std::vector<std::string> batched;
  std::vector<std::string> problems;  // the whole lines, in the check's order
};

void PrintTo(const TargetCheckRow& row, std::ostream* os) { *os << row.name; }

class FileLocalNamesCheck : public ::testing::TestWithParam<TargetCheckRow> {};

TEST_P(FileLocalNamesCheck, RefusesWhatABatchWouldMix) {
  const TargetCheckRow& row = GetParam();
  const FileLocalNames::ReadFile read = [&](const std::string& path) -> std::optional<std::string> {
    const auto found = row.files.find(path);
    if (found == row.files.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(FileLocalNames::CheckTarget("lib", row.batched, read).problems, row.problems);
}

const std::string kGameOperationsHeader = "#pragma once\nnamespace Host {\nint FindPlayerPed();\n}\n";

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
        TargetCheckRow{"AUsingDirectiveAtGlobalScope",
                       {{"a.cpp", "#include <vector>\n\nusing namespace render;\n"}, {"b.cpp", "int Count();\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: a.cpp:3: 'using namespace render' at global scope reaches every file batched after it "
                        "(b.cpp first); name what it brings with using-declarations, or use it inside the functions"}},
        TargetCheckRow{"AUsingDirectiveInANamespaceAnotherSourceOpens",
                       {{"a.cpp", "namespace radar3d {\nnamespace {\nusing namespace render;\n}\n}\n"},
                        {"b.cpp", "namespace radar3d::Capture {\nint Step();\n}\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: a.cpp:3: 'using namespace render' in namespace radar3d reaches b.cpp's code in namespace "
                        "radar3d::Capture when batched before it; name what it brings with using-declarations, or use "
                        "it inside the functions"}},
        TargetCheckRow{"UsingDirectivesNoOtherSourceMeets",
                       {{"a.cpp", "namespace Preview {\nnamespace {\nusing namespace render;\n}\n}\n"},
                        {"b.cpp", "namespace Preview {\nusing namespace render;\n}\n"},
                        {"c.cpp", "namespace radar3d {\nvoid Draw() {\n  using namespace render;\n}\n}\n"}},
                       {"a.cpp", "b.cpp", "c.cpp"},
                       {}},
        TargetCheckRow{"AMacroASourceLeavesDefined",
                       {{"a.cpp", "#define RECORD(x) x\n"}, {"b.cpp", "\nint RECORD = 0;\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: the macro RECORD that a.cpp:1 leaves defined rewrites RECORD in b.cpp:2 when batched "
                        "before it"}},
        TargetCheckRow{"AMacroItsSourceTakesBack",
                       {{"a.cpp", "#define RECORD(x) x\nint y = RECORD(1);\n#undef RECORD\n"}, {"b.cpp", "int RECORD = 0;\n"}},
                       {"a.cpp", "b.cpp"},
                       {}},
        TargetCheckRow{"AHeadersMacroASourceDoesNotSee",
                       {{"flags.h", "#pragma once\n#define Flag 1\n"},
                        {"a.cpp", "#include \"flags.h\"\n"},
                        {"b.cpp", "#ifdef Flag\n#endif\n"}},
                       {"a.cpp", "b.cpp"},
                       {"lib: the macro Flag that flags.h:2 (which a.cpp includes) leaves defined rewrites Flag in b.cpp:1 "
                        "when batched before it"}},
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

TEST(FileLocalNamesProgram, ReadsTheBatchesCMakeWroteAndNamesBothFiles) {
  const testsupport::TempDir dir;
  std::filesystem::create_directories(dir / "checkout/trainer/pages");
  std::filesystem::create_directories(dir / "Unity");
  testsupport::WriteFile(dir / "checkout/trainer/TrainerExports.cpp", "namespace {\nenum List : int { kVehicles };\n}\n");
  testsupport::WriteFile(dir / "checkout/trainer/pages/AnimationsPage.cpp", "namespace {\nstruct List { int rows; };\n}\n");
  const std::string checkout = std::filesystem::canonical(dir / "checkout").string();
  testsupport::WriteFile(dir / "Unity/unity_0_cxx.cxx", "/* generated by CMake */\n\n#include \"" + checkout +
                                                            "/trainer/TrainerExports.cpp\"\n\n");
  testsupport::WriteFile(dir / "Unity/unity_1_cxx.cxx", "/* generated by CMake */\n\n#include \"" + checkout +
                                                            "/trainer/pages/AnimationsPage.cpp\"\n\n");
  const auto run = [&] {
    return std::system((std::string(OSTRELLE_NAMES_TOOL) + " --root " + checkout + " ostrelle_phone=" + (dir / "Unity") +
                        " > " + (dir / "out") + " 2>&1")
                           .c_str());
  };
  const int clashed = run();
  ASSERT_TRUE(WIFEXITED(clashed));
  EXPECT_EQ(WEXITSTATUS(clashed), 1);
  EXPECT_EQ(testsupport::ReadFile(dir / "out"),
            "file-local names: ostrelle_phone: List is file-local in trainer/TrainerExports.cpp:2 and "
            "trainer/pages/AnimationsPage.cpp:2 (the global namespace): in one batch they are one name\n"
            "file-local names: 1 problems in the batched sources of 1 targets\n");

  testsupport::WriteFile(dir / "checkout/trainer/pages/AnimationsPage.cpp", "namespace {\nstruct AnimationList { int rows; };\n}\n");
  const int mended = run();
  ASSERT_TRUE(WIFEXITED(mended));
  EXPECT_EQ(WEXITSTATUS(mended), 0);
  EXPECT_EQ(testsupport::ReadFile(dir / "out"),
            "file-local names: 2 batched sources of 1 targets, 3 file-local names, each its file's own\n");
}

}  // namespace
