// src/plc/TextCommands.h
//
// The PLC's line-oriented text commands: a short ASCII command ending in a carriage
// return, answered by a short text. Every exchange writes, waits for the first reply byte
// (100 ms, or longer once the PLC has been seen answering later) and takes the reply once
// it is whole: when it ends in CR LF, or when the line has been quiet for 20 ms after its
// last piece (a UART without a FIFO or a USB adapter delivers a reply in pieces); a reply
// that arrived whole is read at once. A reply in which the line's checks found a damaged
// byte counts as not received. Nothing is purged.
//
// No reply is ever taken for a later command than the one it answers: before each command
// what waits on the line is dropped; a command whose reply has not begun within its wait
// leaves that reply outstanding, and the next command first awaits it (up to
// kLateReplyLimitMs after its command), drops it and raises the wait of every later
// command to the latency seen; the late command's value is read again by its caller. A
// reply that has not come even then is taken as lost, and the PLC as silent: its next
// unanswered commands are not awaited so long until it has answered again. So a PLC that
// answers within kLateReplyLimitMs is always served exactly. All exchanges run on
// state.link.portHandle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velunor {

struct Session;
struct SessionState;

// How long after its command a reply is still awaited as that command's late reply.
inline constexpr std::uint32_t kLateReplyLimitMs = 1000;
inline constexpr const char* kLateReplyKey = "Late reply";

// Sends "CR\r" or "CQ\r" and reads up to 10 reply bytes into the start of ReplyBuffer;
// the rest of those 10 bytes is cleared, so nothing an earlier command left there is ever
// judged as this reply (the bytes after them keep what the block answers left). Returns
// the reply's count.
int SendControl(Session& session, std::string_view command, std::string_view sendKey,
                std::string_view replyKey);

// The two control commands as every caller sends them: "CR\r" logged as "Send CR" and
// "Read CC", "CQ\r" logged as "Send CQ" and `replyKey`. They return SendControl's count.
int SendCr(Session& session);
int SendCq(Session& session, std::string_view replyKey = "Read CF");

// A CR whose reply is judged (the greeting's second, a transfer's last): when its reply did
// not come in time, one more CR is sent, which awaits the late one and then its own.
int SendJudgedCr(Session& session);

// Sends command + "\r" (the command cut to 30 characters) and reads up to size - 1 bytes
// into reply. True when at least one byte came.
bool SendCommand(Session& session, std::string_view command, std::string& reply,
                 std::size_t size);

// "RD DM%d": the value once two consecutive answers agree (at most ten attempts), or -1
// with the warning "2 times Error read DM%d" or "10 times error of read DM%d".
std::int32_t ReadDM(Session& session, int dm);

// Relays 3100..3115 as bits 0..15: a reply beginning with '1' sets the bit; a relay whose
// reply did not come in time, or (with the run's repeats on) came but begins with neither
// '0' nor '1', is read again, up to kTextReadAttempts in all. -1 when any of the 16 relays got no reply
// beginning with '0' or '1' (a level-1 event names the first): a PLC that stops answering
// must not read as sixteen relays off.
std::int32_t ReadRelayWord(Session& session);

// The T48 preset: the third comma-separated field of "RD T48" when it begins with '0';
// else -1, with the warning "Error read T48". A late reply is read once more, and (with the
// run's repeats on) one that does not parse is asked again, up to kTextReadAttempts in all.
std::int32_t ReadT48(Session& session);

// How many times a text read asks at most while its reply does not come or does not parse,
// with the run's repeats on (state.options.repeatExchanges); off, a reply that came is
// judged once and only one that did not come is asked once more.
inline constexpr int kTextReadAttempts = 3;

// A SendJudgedCr whose reply `passes` must take; with the run's repeats on, sent again after
// `pauseMs` up to kTextReadAttempts in all while it does not. True when the last one passed.
bool JudgedCrPasses(Session& session, std::uint32_t pauseMs,
                    bool (*passes)(const SessionState& state));

// The greeting's reply: 'C' as its first or second byte.
bool GreetingPassed(const SessionState& state);

// Two "CR\r" exchanges 100 ms apart (the second a JudgedCrPasses); the PLC answers when the
// second reply holds 'C' as its first or second byte (SendControl leaves nothing older in
// ReplyBuffer to judge).
bool GreetingTest(Session& session);

// After the last CR exchange of a transfer: its reply, the start of ReplyBuffer, begins
// with 'C', 'C'.
bool FinalTestPassed(const SessionState& state);

// The value of a DM reply: its leading decimal digits, -1 when it does not begin with a
// digit (or the number does not fit).
std::int32_t ParseDmReply(std::string_view reply);

// The preset of a T48 reply text, -1 when it does not hold one.
std::int32_t ParseT48Reply(std::string_view reply);

}  // namespace velunor
