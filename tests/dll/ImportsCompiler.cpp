// A DLL that imports the shader compiler at load time, as the plug-in must not: the import
// check has to refuse it.
#include <windows.h>
#include <d3dcompiler.h>

extern "C" __declspec(dllexport) HRESULT CompileNothing() {
  return D3DCompile("", 0, nullptr, nullptr, nullptr, "main", "ps_2_0", 0, 0, nullptr, nullptr);
}
