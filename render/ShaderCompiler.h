// HLSL compiled at run time with D3DCompile of "d3dcompiler_47.dll". The library is loaded
// with LoadLibraryA when a shader is first wanted, never imported: a machine without it
// still loads the plug-in, and each drawing that wanted a shader takes its documented
// fall-back instead. Loading happens once, with one log line naming what was found; a
// missing compiler or a failed compile is one log line and a null shader.
//
// Threads: Available and Compile may be called from any thread (the loading is guarded by
// a one-time initialisation); the Create functions use a device and follow its rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/Render.h"

namespace ShaderCompiler {

// D3DCOMPILE_OPTIMIZATION_LEVEL3.
constexpr uint32_t kOptimisationLevel3 = 0x8000;

// True when D3DCompile can be called; loads it on the first call of the process.
bool Available();

// Compiles text (its string length) with the entry point "main"; false, with one log line
// and no code, when there is no compiler or it refused the text. A compile that reports
// success while its message says the compiler gave up part way (Wine's does) is refused.
bool Compile(const char* text, const char* sourceName, const char* profile, uint32_t flags,
             std::vector<uint8_t>& code);
// The same without the log line, for a caller that says what a failure means itself: the
// first line of the compiler's message (or "no reason given") in reason. False with an
// empty reason when there is no compiler.
bool CompileQuietly(const char* text, const char* sourceName, const char* profile, uint32_t flags,
                    std::vector<uint8_t>& code, std::string& reason);

// Shader assembly (the device's own instructions as text, its first line the profile) through
// D3DAssemble of the same library: the second try of a drawing whose HLSL the compiler at
// hand cannot make (Wine 8's has no tex2D, for one), and test programs that any compiler
// takes. False with the reason as for CompileQuietly; "no assembler" when the library has
// none.
bool AssembleQuietly(const char* text, const char* sourceName, std::vector<uint8_t>& code, std::string& reason);

// Compiled and created on the device; null (one log line) on any failure.
render::PixelShader* CreatePixel(render::Device& device, const char* text, const char* sourceName,
                                 const char* profile, uint32_t flags);
render::VertexShader* CreateVertex(render::Device& device, const char* text, const char* sourceName,
                                   const char* profile, uint32_t flags);
// Assembled and created on the device; null (one log line) on any failure.
render::PixelShader* AssemblePixel(render::Device& device, const char* text, const char* sourceName);
render::VertexShader* AssembleVertex(render::Device& device, const char* text, const char* sourceName);

}  // namespace ShaderCompiler

// The backend: the library and its one function, as the system answers.
namespace render {

enum class CompilerFound { Ready, NoLibrary, NoFunction };
// LoadLibraryA("d3dcompiler_47.dll") and GetProcAddress("D3DCompile"), and of "D3DAssemble"
// (which may be missing).
CompilerFound LoadCompiler();
// D3DCompile: source name, entry "main", no macros, no include handler. On failure the
// compiler's message, when it gave one.
bool RunCompiler(const char* text, size_t length, const char* sourceName, const char* profile, uint32_t flags,
                 std::vector<uint8_t>& code, std::string& message);
// Whether the loaded library has D3DAssemble, and the call: source name, no macros, no
// include handler, no flags.
bool HasAssembler();
bool RunAssembler(const char* text, size_t length, const char* sourceName, std::vector<uint8_t>& code,
                  std::string& message);

}  // namespace render
