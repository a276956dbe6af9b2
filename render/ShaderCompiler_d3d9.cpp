// The shader compiler as Windows has it: d3dcompiler_47.dll loaded by name at run time, its
// D3DCompile and, where the library has it, its D3DAssemble.
#include <windows.h>
#include <d3dcompiler.h>

#include "render/ShaderCompiler.h"

namespace render {
namespace {

using CompileFn = HRESULT(WINAPI*)(const void* data, SIZE_T size, const char* sourceName,
                                   const D3D_SHADER_MACRO* defines, ID3DInclude* include, const char* entry,
                                   const char* profile, UINT flags, UINT effectFlags, ID3DBlob** code,
                                   ID3DBlob** messages);

using AssembleFn = HRESULT(WINAPI*)(const void* data, SIZE_T size, const char* sourceName,
                                    const D3D_SHADER_MACRO* defines, ID3DInclude* include, UINT flags,
                                    ID3DBlob** code, ID3DBlob** messages);

// Set once by LoadCompiler, under the loader's one-time initialisation; the library stays
// loaded for the process.
CompileFn g_compile = nullptr;
AssembleFn g_assemble = nullptr;

// The blob's bytes as the code when the call succeeded, its messages as the message; both
// blobs let go.
bool TakeBlobs(HRESULT result, ID3DBlob* compiled, ID3DBlob* messages, std::vector<uint8_t>& code,
               std::string& message) {
  if (messages) {
    message.assign(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
    messages->Release();
  }
  if (compiled) {
    const auto* bytes = static_cast<const uint8_t*>(compiled->GetBufferPointer());
    if (SUCCEEDED(result)) code.assign(bytes, bytes + compiled->GetBufferSize());
    compiled->Release();
  }
  return SUCCEEDED(result) && !code.empty();
}

}  // namespace

CompilerFound LoadCompiler() {
  HMODULE library = LoadLibraryA("d3dcompiler_47.dll");
  if (!library) return CompilerFound::NoLibrary;
  g_compile = reinterpret_cast<CompileFn>(reinterpret_cast<void*>(GetProcAddress(library, "D3DCompile")));
  g_assemble = reinterpret_cast<AssembleFn>(reinterpret_cast<void*>(GetProcAddress(library, "D3DAssemble")));
  return g_compile ? CompilerFound::Ready : CompilerFound::NoFunction;
}

bool RunCompiler(const char* text, size_t length, const char* sourceName, const char* profile, uint32_t flags,
                 std::vector<uint8_t>& code, std::string& message) {
  if (!g_compile) return false;
  ID3DBlob* compiled = nullptr;
  ID3DBlob* messages = nullptr;
  const HRESULT result =
      g_compile(text, length, sourceName, nullptr, nullptr, "main", profile, flags, 0, &compiled, &messages);
  return TakeBlobs(result, compiled, messages, code, message);
}

bool HasAssembler() { return g_assemble != nullptr; }

bool RunAssembler(const char* text, size_t length, const char* sourceName, std::vector<uint8_t>& code,
                  std::string& message) {
  if (!g_assemble) return false;
  ID3DBlob* assembled = nullptr;
  ID3DBlob* messages = nullptr;
  const HRESULT result = g_assemble(text, length, sourceName, nullptr, nullptr, 0, &assembled, &messages);
  return TakeBlobs(result, assembled, messages, code, message);
}

}  // namespace render
