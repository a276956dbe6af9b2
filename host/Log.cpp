#include "host/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "host/Platform.h"

namespace Log {
namespace {

// Both are constant-initialised: other files' static constructors may log before ours run.
std::mutex g_mutex;
FILE* g_file = nullptr;

constexpr size_t kMaxPath = 260;

}  // namespace

void Open(const char* fileName, const char* title) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_file) return;
  if (!fileName) fileName = "holtmere-client.log";
  if (!title) title = "Holtmere client component";

  std::string path = Platform::FolderOf(Platform::ExecutablePath()) + fileName;
  if (path.size() > kMaxPath) path.resize(kMaxPath);

  std::string previous = path;
  const size_t dot = previous.find_last_of('.');
  if (dot != std::string::npos) previous.resize(dot);
  previous += ".previous.log";
  Platform::MoveReplace(path, previous);  // fails when there is no old log, which is fine

  g_file = Platform::OpenFile(path, "w", /*denyWrite=*/true);
  if (!g_file) return;
  const Platform::LocalTime t = Platform::Now();
  std::fprintf(g_file, "%s - started %04d-%02d-%02d %02d:%02d:%02d\n\n", title, t.year, t.month, t.day, t.hour,
               t.minute, t.second);
  std::fflush(g_file);
}

void Print(const char* format, ...) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_file) return;
  const Platform::LocalTime t = Platform::Now();
  std::fprintf(g_file, "[%02d:%02d:%02d] ", t.hour, t.minute, t.second);
  va_list args;
  va_start(args, format);
  std::vfprintf(g_file, format, args);
  va_end(args);
  std::fputc('\n', g_file);
  std::fflush(g_file);
}

}  // namespace Log
