/*
 * Turns fuzz bytes into timed PLC traffic and canned operator answers, so a session runs without
 * real hardware or waiting. ParseScript cuts the input into chunks, and ScriptedPort holds them
 * pending until the shared SimClock reaches their landing time. Writes and waits move that clock;
 * each port call that depends on arrivals first lands what is due. An answering chunk gets its
 * time only from a write, so a read loop without one never receives it.
 */
#include "FuzzSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace velunor::fuzz {

namespace {
// Both divisions round up, so a non-empty write always takes time: 1 byte gives 1146 us, then 2
// ms; 10 bytes give 12 ms; none gives 0.
std::uint64_t WireTimeMs(std::size_t bytes) {
  const std::uint64_t us = (static_cast<std::uint64_t>(bytes) * 11'000'000u + 9599u) / 9600u;
  return (us + 999u) / 1000u;
}
}  // namespace

// The span points into the input itself, so the input must outlive it.
std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
  const std::size_t take = std::min(count, Left());
  std::span<const std::uint8_t> out(data_ + at_, take);
  at_ += take;
  return out;
}

std::vector<ScriptChunk> ParseScript(ByteReader& reader) {
  std::vector<ScriptChunk> script;
  while (reader.Left() > 0) {
    // Each round takes at least this byte, so the loop ends even on a truncated chunk, whose
    // missing fields read as zero.
    const std::uint8_t head = reader.Byte();
    ScriptChunk chunk;
    chunk.followsPrevious = (head & 0x80) != 0;
    chunk.delayMs = static_cast<std::uint32_t>((head & 0x7F) << 8 | reader.Byte());
    const std::size_t length = reader.Byte();
    const auto bytes = reader.Bytes(length);
    chunk.bytes.assign(bytes.begin(), bytes.end());
    script.push_back(std::move(chunk));
  }
  return script;
}

std::size_t ScriptBytes(const std::vector<ScriptChunk>& script) {
  std::size_t total = 0;
  for (const auto& chunk : script) total += chunk.bytes.size();
  return total;
}

void AppendChunk(std::vector<std::uint8_t>& out, bool followsPrevious, std::uint32_t delayMs,
                 const std::vector<std::uint8_t>& bytes) {
  // A larger delay would spill into the mode bit. A following chunk at 300 ms is written as 0x81
  // 0x2C.
  delayMs = std::min<std::uint32_t>(delayMs, 0x7FFF);
  out.push_back(static_cast<std::uint8_t>((followsPrevious ? 0x80 : 0x00) | (delayMs >> 8)));
  out.push_back(static_cast<std::uint8_t>(delayMs & 0xFF));
  out.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 255)));
  out.insert(out.end(), bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 255));
}

ScriptedPort::ScriptedPort(SimClock& clock, std::vector<ScriptChunk> script)
    : clock_(clock), pending_(script.begin(), script.end()), lastLandingMs_(clock.NowMs()) {
  // A chunk that follows its predecessor is timed at once; the first has the port's birth.
  if (!pending_.empty() && pending_.front().followsPrevious) Arm(lastLandingMs_);
}

// Needs a pending chunk.
void ScriptedPort::Arm(std::uint64_t fromMs) {
  headTimed_ = true;
  headAtMs_ = fromMs + pending_.front().delayMs;
}

void ScriptedPort::Land() {
  const std::uint64_t now = clock_.NowMs();
  while (!pending_.empty() && headTimed_ && headAtMs_ <= now) {
    const ScriptChunk& chunk = pending_.front();
    received_.insert(received_.end(), chunk.bytes.begin(), chunk.bytes.end());
    // The due time counts, not now: with a chunk due at 100 and a follower 20 ms behind, a call at
    // 130 lands both, the second as of 120.
    lastLandingMs_ = headAtMs_;
    pending_.pop_front();
    headTimed_ = false;
    if (!pending_.empty() && pending_.front().followsPrevious) Arm(lastLandingMs_);
  }
}

void ScriptedPort::Write(std::span<const std::uint8_t> bytes) {
  Land();
  writes.emplace_back(bytes.begin(), bytes.end());
  replies.emplace_back();
  clock_.Advance(WireTimeMs(bytes.size()));
  // A chunk landing during the transmission must leave the queue first, or the answer behind it
  // would miss this write.
  Land();
  // The write has gone: an answering chunk waiting for it is timed from now.
  if (!pending_.empty() && !headTimed_ && !pending_.front().followsPrevious) {
    Arm(clock_.NowMs());
  }
}

std::size_t ScriptedPort::Read(std::span<std::uint8_t> into) {
  Land();
  std::vector<std::uint8_t> got;
  while (got.size() < into.size() && !received_.empty()) {
    into[got.size()] = received_.front();
    got.push_back(received_.front());
    received_.pop_front();
  }
  readBytes.insert(readBytes.end(), got.begin(), got.end());
  // Bytes read before the first write belong to no reply.
  if (!replies.empty()) replies.back().insert(replies.back().end(), got.begin(), got.end());
  reads.push_back(std::move(got));
  return reads.back().size();
}

std::size_t ScriptedPort::BytesWaiting() {
  Land();
  return received_.size();
}

bool ScriptedPort::WaitReadable(std::uint32_t timeoutMs) {
  Land();
  if (!received_.empty()) return true;
  const std::uint64_t limit = clock_.NowMs() + timeoutMs;
  if (!pending_.empty() && headTimed_ && headAtMs_ <= limit) {
    // Land has taken everything due, so the head lies ahead of now and the difference cannot
    // underflow.
    clock_.Advance(headAtMs_ - clock_.NowMs());
    Land();
    return !received_.empty();
  }
  clock_.Advance(timeoutMs);
  Land();
  return !received_.empty();
}

void ScriptedPort::Purge(unsigned what) {
  if ((what & kPurgeReceive) != 0) {
    // Bytes already due are dropped too; later chunks still arrive.
    Land();
    received_.clear();
  }
}

int FuzzDesktop::MessageBox(const MessageBoxRequest& request) {
  ++boxesShown;
  // An OK-only box uses up no scripted answer.
  if (request.buttons == MbButtons::Ok) return kIdOk;
  if (answers.empty()) return fallback;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

int FuzzDesktop::RunModalDialog(DialogModel& dialog) {
  dialog.Init();
  dialog.Activate();
  if (dialogScript) {
    dialogScript(dialog);
  } else {
    dialog.Command(kIdCancel);
  }
  if (!dialog.Ended()) dialog.Close();
  return dialog.Result();
}

void ApplySessionChoice(test::TestSession& t, FuzzDesktop& desktop, const SessionChoice& choice) {
  if (choice.noDesktop) {
    t.session.DetachDesktop();
  } else {
    t.session.AttachDesktop(desktop);
  }
  if (choice.logToFile) {
    t.state().options.logToFile = true;
    t.state().report.logStream = NullLogStream();
  }
  if (choice.tickWrapsInMs) {
    // Leaves the tick count that far below its maximum: from tick 5 with 100, it advances
    // 4294967190 ms to 4294967195. The two together must not exceed the maximum.
    t.clock.Advance(0xFFFFFFFFull - t.clock.TickCount() - *choice.tickWrapsInMs);
  }
}

void UseMemoryTempFolder() {
  struct stat info {};
  // Must run before the first temporary folder is made; a TMPDIR already set wins.
  if (std::getenv("TMPDIR") == nullptr && stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode)) {
    setenv("TMPDIR", "/dev/shm", 0);
  }
}

std::FILE* NullLogStream() { return std::fopen("/dev/null", "w"); }

}  // namespace velunor::fuzz
