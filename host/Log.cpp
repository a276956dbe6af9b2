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
// Most lines fit here; a longer one is formatted again into memory of its own.
constexpr size_t kLineBuffer = 512;
constexpr size_t kMaxLine = 1 << 20;

// Formats into out, growing it until the line fits (the system's vsnprintf may answer -1
// for a line that does not fit, rather than its length). A line past kMaxLine is cut, or
// left out when the formatter never says how long it is.
void FormatLong(std::string& out, int firstLength, const char* format, va_list args) {
  size_t capacity = firstLength > 0 ? static_cast<size_t>(firstLength) + 1 : 2 * kLineBuffer;
  for (;;) {
    out.resize(capacity);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(out.data(), capacity, format, copy);
    va_end(copy);
    if (length >= 0 && static_cast<size_t>(length) < capacity) {
      out.resize(static_cast<size_t>(length));
      return;
    }
    if (capacity >= kMaxLine) {
      // Cut: a C99 formatter filled the buffer; the system's may have left it unfinished.
      if (length < 0) {
        out.clear();
      } else {
        out.resize(capacity - 1);
      }
      return;
    }
    capacity = length > 0 ? static_cast<size_t>(length) + 1 : capacity * 2;
  }
}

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
  // The message is formatted before the lock is taken: a bad argument that faults inside
  // the formatting (and is caught by the trainer's fault guard) leaves the lock free.
  char buffer[kLineBuffer];
  std::string longer;
  const char* text = buffer;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) {
    FormatLong(longer, length, format, again);
    text = longer.c_str();
  }
  va_end(again);

  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_file) return;
  const Platform::LocalTime t = Platform::Now();
  std::fprintf(g_file, "[%02d:%02d:%02d] %s\n", t.hour, t.minute, t.second, text);
  std::fflush(g_file);
}

void Close() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_file) return;
  std::fclose(g_file);
  g_file = nullptr;
}

bool IsOpen() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_file != nullptr;
}

}  // namespace Log
