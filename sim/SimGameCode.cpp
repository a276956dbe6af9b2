// Code as hooks change it (host/CodePatch, host/InlineHook, host/CooperativeCallHook): the
// game's call sites and what they reach, pages' protection and flushes, code blocks and the
// plug-in's own functions, module images, and a run through jumps and trampolines that
// faults wherever the real processor would go astray.
#include "sim/SimGame.h"

#include <cstring>
#include <string>
#include <vector>

#include <Zydis/Zydis.h>

#include "sim/SimGameParts.h"

namespace sim {

namespace {

constexpr uint8_t kJmpRel32 = 0xE9;
constexpr int kMaxJumps = 16;        // jumps followed in one call: more is a loop
constexpr uint32_t kMaxMoved = 64;   // bytes of moved instructions a trampoline may hold

struct Instruction {
  ZydisDecodedInstruction decoded;
  HostAddr address;
  uint8_t bytes[ZYDIS_MAX_INSTRUCTION_LENGTH];
};

bool DecodeAt(const uint8_t* bytes, uint32_t available, HostAddr address, Instruction& out) {
  ZydisDecoder decoder;
  ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
  if (!ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, bytes, available, &out.decoded))) return false;
  out.address = address;
  std::memcpy(out.bytes, bytes, out.decoded.length);
  return true;
}

bool IsRelative(const Instruction& instruction) { return instruction.decoded.raw.imm[0].is_relative; }

HostAddr TargetOf(const Instruction& instruction) {
  return static_cast<HostAddr>(instruction.address + instruction.decoded.length +
                               static_cast<uint32_t>(instruction.decoded.raw.imm[0].value.s));
}

// A moved instruction does what the original did: the same bytes, or for a relative branch
// the same kind of branch to the same absolute address (it may have been widened).
bool SameEffect(const Instruction& moved, const Instruction& original) {
  if (IsRelative(original) || IsRelative(moved)) {
    return IsRelative(original) && IsRelative(moved) && moved.decoded.mnemonic == original.decoded.mnemonic &&
           TargetOf(moved) == TargetOf(original);
  }
  return moved.decoded.length == original.decoded.length &&
         std::memcmp(moved.bytes, original.bytes, original.decoded.length) == 0;
}

}  // namespace

CallResult SimGame::Execute(HostAddr address, CallConv conv, HostAddr self, const std::vector<uint32_t>& words,
                            int depth) {
  Function function;
  bool found = false;
  HostMem::Region region{};
  uint8_t first[16] = {};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = functions_.find(address);
    if (it != functions_.end()) {
      function = *it->second;
      found = true;
    }
    region = memory_.Query(address);
    memory_.Peek(address, first, sizeof first);
  }
  // Code only ever runs where memory is executable: a call into data would crash the game.
  const bool executable = region.state == HostMem::MemCommit && SimMemory::IsExecutable(region.protect);
  if (found && !executable) {
    RaiseFault(Layout::AccessViolation, address, "call of " + parts::HexAddress(address) + ", which is not executable memory");
    return {};
  }
  if (found && function.prologue.empty()) return Run(function, conv, self, words);
  if (found && std::memcmp(first, function.prologue.data(), function.prologue.size()) == 0) {
    return Run(function, conv, self, words);
  }
  const bool inCodeHeap = address >= Layout::CodeHeapBegin && address < Layout::CodeHeapEnd;
  if (executable && (first[0] == kJmpRel32 || inCodeHeap)) return RunCode(address, conv, self, words, depth);
  if (found) {
    RaiseFault(Layout::AccessViolation, address,
               "the game reached " + parts::HexAddress(address) + " (" + function.name + ") and found its first bytes changed");
    return {};
  }
  RaiseFault(Layout::AccessViolation, address, "call of " + parts::HexAddress(address) + ", where the game has no function");
  return {};
}

CallResult SimGame::RunCode(HostAddr address, CallConv conv, HostAddr self, const std::vector<uint32_t>& words,
                            int depth) {
  const std::string where = "the code at " + parts::HexAddress(address);
  if (depth > kMaxJumps) {
    RaiseFault(Layout::AccessViolation, address, where + " jumps on without end");
    return {};
  }
  std::vector<Instruction> moved;
  HostAddr pc = address;
  uint32_t movedBytes = 0;
  for (;;) {
    uint8_t bytes[ZYDIS_MAX_INSTRUCTION_LENGTH] = {};
    uint32_t available = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (available < sizeof bytes && memory_.Peek(pc + available, bytes + available, 1)) ++available;
    }
    Instruction instruction;
    if (!DecodeAt(bytes, available, pc, instruction)) {
      RaiseFault(Layout::AccessViolation, pc, where + " runs into bytes that are no instruction");
      return {};
    }
    const ZydisMnemonic mnemonic = instruction.decoded.mnemonic;
    if (mnemonic == ZYDIS_MNEMONIC_RET || mnemonic == ZYDIS_MNEMONIC_INT3) {
      RaiseFault(Layout::AccessViolation, pc, where + " returns or breaks before it reaches a function");
      return {};
    }
    if (mnemonic != ZYDIS_MNEMONIC_JMP || !IsRelative(instruction)) {
      movedBytes += instruction.decoded.length;
      if (movedBytes > kMaxMoved) {
        RaiseFault(Layout::AccessViolation, pc, where + " runs on without jumping anywhere");
        return {};
      }
      moved.push_back(instruction);
      pc += instruction.decoded.length;
      continue;
    }

    const HostAddr target = TargetOf(instruction);
    Function function;
    HostAddr start = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = functions_.upper_bound(target);
      if (it != functions_.begin()) {
        --it;
        if (it->first == target || (!it->second->prologue.empty() && target - it->first <= it->second->prologue.size())) {
          start = it->first;
          function = *it->second;
        }
      }
    }
    if (start == target) {
      // A jump to a function's start: a hook's jump, a relay, an export's stub. Whatever
      // was moved on the way would never run.
      if (!moved.empty()) {
        RaiseFault(Layout::AccessViolation, pc, where + " jumps to " + function.name + " leaving moved instructions");
        return {};
      }
      return Execute(target, conv, self, words, depth + 1);
    }
    if (start == 0) {
      pc = target;  // a jump within code of no function: follow it
      if (++depth > kMaxJumps) {
        RaiseFault(Layout::AccessViolation, pc, where + " jumps on without end");
        return {};
      }
      continue;
    }

    // A jump back into a function behind its first instructions: a trampoline. It must
    // have run exactly those instructions, with the same effect, and land behind them.
    std::vector<Instruction> original;
    HostAddr at = start;
    while (at < target) {
      Instruction next;
      const uint32_t offset = at - start;
      if (!DecodeAt(function.prologue.data() + offset, static_cast<uint32_t>(function.prologue.size()) - offset, at,
                    next)) {
        break;
      }
      original.push_back(next);
      at += next.decoded.length;
    }
    bool same = at == target && original.size() == moved.size();
    for (size_t i = 0; same && i < moved.size(); ++i) same = SameEffect(moved[i], original[i]);
    if (!same) {
      RaiseFault(Layout::AccessViolation, pc,
                 where + " is no faithful copy of the first " + std::to_string(target - start) + " bytes of " +
                     function.name);
      return {};
    }
    return Run(function, conv, self, words);
  }
}

void SimGame::WriteCall(HostAddr site, HostAddr target) {
  uint8_t bytes[5] = {HostAddress::OpcodeCallRel32};
  const uint32_t displacement = target - (site + HostAddress::CallInstructionSize);
  std::memcpy(bytes + 1, &displacement, 4);
  // Under the lock, the whole instruction at once: a frame on another thread fetches it
  // under the lock too (ExecuteCallSite), and finds the old call or the new one, never half.
  std::lock_guard<std::mutex> lock(mutex_);
  memory_.Poke(site, bytes, sizeof bytes);
}

HostAddr SimGame::CallTarget(HostAddr site) {
  return site + HostAddress::CallInstructionSize + Peek32(site + 1);
}

bool SimGame::SeamProtect(HostAddr address, uint32_t size, uint32_t newProtect, uint32_t& oldProtect) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t first = address / SimMemory::kPageSize;
  const uint32_t last = static_cast<uint32_t>((uint64_t(address) + (size ? size - 1 : 0)) / SimMemory::kPageSize);
  for (uint32_t page : refusedPages_) {
    if (page >= first && page <= last) return false;
  }
  return memory_.Protect(address, size, newProtect, oldProtect);
}

void SimGame::SeamFlushCode(HostAddr address, uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  flushes_.push_back({address, size});
}

bool SimGame::SeamAtomicWrite32(HostAddr address, uint32_t value) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++stats_.atomicWrites;
    if (memory_.Write(address, &value, 4)) return true;
  }
  char line[96];
  std::snprintf(line, sizeof line, "locked write of 4 bytes at %08X faults", address);
  RaiseFault(Layout::AccessViolation, Layout::OurInstruction, line);
  return false;
}

HostAddr SimGame::SeamAllocateCode(uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t rounded = (size + SimMemory::kPageSize - 1) & ~(SimMemory::kPageSize - 1);
  if (uint64_t(nextCodeHeap_) + rounded > Layout::CodeHeapEnd) return 0;
  const HostAddr at = nextCodeHeap_;
  nextCodeHeap_ += rounded;
  memory_.Commit(at, rounded, HostMem::PageExecuteReadWrite);
  codeBlocks_[at] = rounded;
  return at;
}

void SimGame::SeamFreeCode(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The block goes; what was there faults from now on, as freed memory would.
  auto block = codeBlocks_.find(address);
  if (block == codeBlocks_.end()) return;
  memory_.Release(block->first, block->second);
  codeBlocks_.erase(block);
}

HostAddr SimGame::SeamRegisterCode(const void* key, CallConv conv, HostFunction thunk) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = codeByKey_.find(key);
  if (found != codeByKey_.end()) return found->second;
  const HostAddr address = nextCode_;
  nextCode_ += 16;
  codeByKey_[key] = address;
  functions_[address] = std::make_shared<const Function>(Function{conv, std::move(thunk), "plug-in function", {}});
  functionsGeneration_.fetch_add(1, std::memory_order_acq_rel);
  return address;
}

void SimGame::ExecuteCallSite(HostAddr site, CallConv conv, HostAddr self) { ExecuteCallSite(site, conv, self, {}); }

CallResult SimGame::ExecuteCallSite(HostAddr site, CallConv conv, HostAddr self, const std::vector<uint32_t>& words) {
  // The whole instruction is fetched at once, as the processor does: a displacement being
  // rewritten by another thread is seen either before or after, never half.
  uint8_t call[HostAddress::CallInstructionSize] = {};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.Peek(site, call, sizeof call);
  }
  if (call[0] != HostAddress::OpcodeCallRel32) {
    Fault("the game reached %08X and found %02X where its call was", site, call[0]);
    return {};
  }
  uint32_t displacement = 0;
  std::memcpy(&displacement, call + 1, 4);
  return Invoke(site + HostAddress::CallInstructionSize + displacement, conv, self, words);
}

std::vector<SimGame::GameCall> SimGame::RedirectedCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return redirectedCalls_;
}

CallConv SimGame::SiteConvention(HostAddr site) {
  // The mouse read is a method of the game's pad; the other two sites call plain functions.
  return site == HostAddress::CallSiteUpdateMouse ? CallConv::Thiscall : CallConv::Cdecl;
}

HostAddr SimGame::HookSiteAsModule(HostAddr site, const std::string& module) {
  const CallConv conv = SiteConvention(site);
  const HostAddr previous = CallTarget(site);
  HostAddr trampoline;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    trampoline = nextModuleCode_;
    nextModuleCode_ += 16;
  }
  DefineFunction(
      trampoline, conv,
      [this, module, previous, conv](const CallArgs& a) {
        Note(module);
        return Invoke(previous, conv, a.self);
      },
      module + " trampoline");
  WriteCall(site, trampoline);
  return trampoline;
}

HostAddr SimGame::MapModuleImage(const std::string& name, const std::string& file, uint32_t size, uint32_t codeSize) {
  HostAddr base = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Images lie 64 KiB apart, as the system's allocation granularity places them.
    const uint32_t span = (size + 0xFFFF) & ~0xFFFFu;
    if (Layout::ImagesEnd - nextImage_ >= span) {
      base = nextImage_;
      nextImage_ += span;
      memory_.Commit(base, codeSize, HostMem::PageExecuteRead);
      if (size > codeSize) memory_.Commit(base + codeSize, size - codeSize, HostMem::PageReadWrite);
    }
  }
  if (!base) {
    Fault("no room for the image of %s", name.c_str());
    return 0;
  }
  process_.LoadModule(name);
  process_.SetModuleImage(name, {base, file});
  return base;
}

void SimGame::RefuseProtect(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusedPages_.push_back(address / SimMemory::kPageSize);
}

void SimGame::AllowProtect(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase(refusedPages_, address / SimMemory::kPageSize);
}

}  // namespace sim
