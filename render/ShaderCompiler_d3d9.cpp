// The shader compiler as Windows has it: d3dcompiler_47.dll loaded by name at run time.
#include <windows.h>
#include <d3dcompiler.h>

#include "render/ShaderCompiler.h"

namespace Render {
namespace {

using CompileFn = HRESULT(WINAPI*)(const void* data, SIZE_T size, const char* sourceName,
                                   const D3D_SHADER_MACRO* defines, ID3DInclude* include, const char* entry,
                                   const char* profile, UINT flags, UINT effectFlags, ID3DBlob** code,
                                   ID3DBlob** messages);

// Set once by LoadCompiler, under the loader's one-time initialisation; the library stays
// loaded for the process.
CompileFn g_compile = nullptr;

}  // namespace

CompilerFound LoadCompiler() {
  HMODULE library = LoadLibraryA("d3dcompiler_47.dll");
  if (!library) return CompilerFound::NoLibrary;
  g_compile = reinterpret_cast<CompileFn>(reinterpret_cast<void*>(GetProcAddress(library, "D3DCompile")));
  return g_compile ? CompilerFound::Ready : CompilerFound::NoFunction;
}

bool RunCompiler(const char* text, size_t length, const char* sourceName, const char* profile, uint32_t flags,
                 std::vector<uint8_t>& code, std::string& message) {
  if (!g_compile) return false;
  ID3DBlob* compiled = nullptr;
  ID3DBlob* messages = nullptr;
  const HRESULT result =
      g_compile(text, length, sourceName, nullptr, nullptr, "main", profile, flags, 0, &compiled, &messages);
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

}  // namespace Render
