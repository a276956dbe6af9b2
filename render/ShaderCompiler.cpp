/*
 * Turns shader text into bytecode and, on request, into shader objects on a device. The Create and
 * Assemble functions go through a shared template that builds the code, hands it to the device and
 * logs a failure. Available loads the compiler on first use for all of them. The Quietly functions
 * log no build error themselves but return a reason; an empty reason with a false result means
 * that there was no text or no compiler.
 */
#include "render/ShaderCompiler.h"

#include <cstring>
#include <mutex>

#include "host/Log.h"

namespace ShaderCompiler {
namespace {

std::once_flag g_once;
// Written once inside call_once and read after it, so it needs no lock.
bool g_ready = false;

// The compiler's message is several lines ("file(line,col): error X3000: ..."); the first
// tells what went wrong and fits the log's one line.
std::string FirstLine(const std::string& message) {
  // Without a line break end is npos and the whole text is taken. An empty first line becomes a
  // fixed phrase, so a reason from here is never empty.
  const size_t end = message.find_first_of("\r\n");
  const std::string line = message.substr(0, end);
  return line.empty() ? "no reason given" : line;
}

// Wine's compiler may give up part way through a text ("E5017: Aborting due to not yet
// implemented feature: ...") and still report success, with what it had made so far: code
// that is not the text's program. Its message then says so.
std::string GaveUp(const std::string& message) {
  const size_t at = message.find("Aborting");
  if (at == std::string::npos) return {};
  // Searches back from the word to the start of its line. In "warning\nE5017: Aborting" the word
  // is at 15 and the break at 7, so the text from 8 on is returned.
  const size_t start = message.find_last_of("\r\n", at);
  return FirstLine(message.substr(start == std::string::npos ? 0 : start + 1));
}

}  // namespace

bool Available() {
  // Threads arriving during the load wait for it. A failed load is final for the process, so its
  // message is logged once.
  std::call_once(g_once, [] {
    switch (render::LoadCompiler()) {
      case render::CompilerFound::Ready:
        g_ready = true;
        Log::Print("render: shader compiler d3dcompiler_47.dll loaded, D3DCompile found");
        break;
      case render::CompilerFound::NoLibrary:
        Log::Print("render: no shader compiler (d3dcompiler_47.dll not found) - drawing without shaders");
        break;
      case render::CompilerFound::NoFunction:
        Log::Print("render: d3dcompiler_47.dll has no D3DCompile - drawing without shaders");
        break;
    }
  });
  return g_ready;
}

bool CompileQuietly(const char* text, const char* sourceName, const char* profile, uint32_t flags,
                    std::vector<uint8_t>& code, std::string& reason) {
  code.clear();
  reason.clear();
  if (!Available() || !text) return false;
  std::string message;
  // Success without any code counts as failure too.
  if (!render::RunCompiler(text, std::strlen(text), sourceName, profile, flags, code, message) || code.empty()) {
    code.clear();
    reason = FirstLine(message);
    return false;
  }
  // The compiler reported success, but the message may still tell of an abandoned text; the code
  // is then thrown away. Ordinary warnings are dropped, leaving the reason empty.
  reason = GaveUp(message);
  if (reason.empty()) return true;
  code.clear();
  return false;
}

bool AssembleQuietly(const char* text, const char* sourceName, std::vector<uint8_t>& code, std::string& reason) {
  code.clear();
  reason.clear();
  if (!Available() || !text) return false;
  // The compiler library may load without an assembler, so this is asked separately.
  if (!render::HasAssembler()) {
    reason = "no assembler";
    return false;
  }
  std::string message;
  if (!render::RunAssembler(text, std::strlen(text), sourceName, code, message) || code.empty()) {
    code.clear();
    reason = FirstLine(message);
    return false;
  }
  return true;
}

bool Compile(const char* text, const char* sourceName, const char* profile, uint32_t flags,
             std::vector<uint8_t>& code) {
  std::string reason;
  if (CompileQuietly(text, sourceName, profile, flags, code, reason)) return true;
  // With an empty reason nothing is logged here: a missing compiler was already reported by
  // Available.
  if (!reason.empty()) Log::Print("render: shader \"%s\" did not compile for %s: %s", sourceName, profile, reason.c_str());
  return false;
}

namespace {

template <class Shader>
Shader* CompileAndCreate(render::Device& device, Shader* (*create)(render::Device&, const void*), const char* text,
                         const char* sourceName, const char* profile, uint32_t flags) {
  std::vector<uint8_t> code;
  if (!Compile(text, sourceName, profile, flags, code)) return nullptr;
  // The device can still refuse code that compiled, for example when the profile is above its
  // shader model. A shader that is returned belongs to the caller.
  Shader* shader = create(device, code.data());
  if (!shader) Log::Print("render: the device would not take shader \"%s\" as %s", sourceName, profile);
  return shader;
}

template <class Shader>
Shader* AssembleAndCreate(render::Device& device, Shader* (*create)(render::Device&, const void*), const char* text,
                          const char* sourceName) {
  std::vector<uint8_t> code;
  std::string reason;
  // Assembly has no quiet-and-logging pair of functions, so the failure is logged here, again only
  // when there is a reason.
  if (!AssembleQuietly(text, sourceName, code, reason)) {
    if (!reason.empty()) Log::Print("render: shader \"%s\" did not assemble: %s", sourceName, reason.c_str());
    return nullptr;
  }
  Shader* shader = create(device, code.data());
  if (!shader) Log::Print("render: the device would not take assembled shader \"%s\"", sourceName);
  return shader;
}

}  // namespace

render::PixelShader* CreatePixel(render::Device& device, const char* text, const char* sourceName,
                                 const char* profile, uint32_t flags) {
  return CompileAndCreate(device, &render::CreatePixelShader, text, sourceName, profile, flags);
}

render::VertexShader* CreateVertex(render::Device& device, const char* text, const char* sourceName,
                                   const char* profile, uint32_t flags) {
  return CompileAndCreate(device, &render::CreateVertexShader, text, sourceName, profile, flags);
}

render::PixelShader* AssemblePixel(render::Device& device, const char* text, const char* sourceName) {
  return AssembleAndCreate(device, &render::CreatePixelShader, text, sourceName);
}

render::VertexShader* AssembleVertex(render::Device& device, const char* text, const char* sourceName) {
  return AssembleAndCreate(device, &render::CreateVertexShader, text, sourceName);
}

}  // namespace ShaderCompiler
