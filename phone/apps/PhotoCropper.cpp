#include "phone/apps/PhotoCropper.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "data/PictureDecoder.h"
#include "host/Log.h"
#include "host/Platform.h"

namespace PhotoCropper {
namespace {

struct Job {
  std::string path;
  float aspect;
};

std::atomic<int32_t> g_running{0};
std::atomic<ThreadStarter> g_starter{nullptr};

// Photos whose crops have ended, for the game thread to read again.
std::mutex g_endedLock;
std::vector<std::string> g_ended;
std::atomic<int32_t> g_endedCount{0};

void NoteEnded(std::string& path) {
  std::lock_guard<std::mutex> guard(g_endedLock);
  g_ended.push_back(std::move(path));
  g_endedCount.fetch_add(1);
}

// The crop's own thread. The photo is replaced only by a whole new file; anything less and
// the temporary file goes, the photo untouched. Nothing is logged: the photo simply stays as
// the game wrote it.
uint32_t Crop(void* argument) {
  Job* job = static_cast<Job*>(argument);
  try {
    const std::string tmp = job->path + ".tmp";
    const PictureDecoder::CropResult result = PictureDecoder::WriteCrop(job->path, tmp, job->aspect);
    const bool replaced = result == PictureDecoder::CropResult::Written && Platform::MoveReplace(tmp, job->path);
    if (!replaced) Platform::RemoveFile(tmp);
    NoteEnded(job->path);
  } catch (...) {
    // Out of memory on the way: whatever the step, the photo is still whole.
  }
  delete job;
  g_running.fetch_sub(1);
  return 0;
}

}  // namespace

void Start(const std::string& path, float aspect) {
  if (path.empty() || !(aspect > 0.0f)) return;
  g_running.fetch_add(1);
  Job* job = nullptr;
  try {
    job = new Job{path, aspect};
  } catch (...) {
    job = nullptr;
  }
  const ThreadStarter starter = g_starter.load();
  const bool started = job && (starter ? starter(Crop, job) : Platform::RunThread(Crop, job));
  if (started) return;
  delete job;
  g_running.fetch_sub(1);
  Log::Print("picture: could not start the crop of %s", path.c_str());
}

bool Idle() { return g_running.load() == 0; }

bool TakeEnded(std::string& path) {
  if (g_endedCount.load() == 0) return false;
  std::lock_guard<std::mutex> guard(g_endedLock);
  if (g_ended.empty()) return false;
  path.swap(g_ended.back());
  g_ended.pop_back();
  g_endedCount.fetch_sub(1);
  return true;
}

void SetThreadStarter(ThreadStarter starter) { g_starter.store(starter); }

void Reset() {
  g_running.store(0);
  g_starter.store(nullptr);
  std::lock_guard<std::mutex> guard(g_endedLock);
  g_ended = {};
  g_endedCount.store(0);
}

}  // namespace PhotoCropper
