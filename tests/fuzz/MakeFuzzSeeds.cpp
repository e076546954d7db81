// velunor-fuzz-seeds OUTDIR: writes the seed corpus of every fuzz target into
// OUTDIR/<target>/, a handful of small inputs that reach the interesting paths. The
// committed tests/fuzz/corpus was made by it; run it again after changing an input format.

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "sim/SyntheticCod.h"
#include "image/BackupProof.h"
#include "plc/BlockProtocol.h"

using namespace velunor;
using Bytes = std::vector<std::uint8_t>;

namespace {

bool Put(const std::string& folder, const std::string& name, const Bytes& bytes) {
  mkdir(folder.c_str(), 0755);
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Packet(std::uint8_t number, const Bytes& data) { return BuildPacket(number, data); }

Bytes DataOf(std::size_t size, std::uint8_t first) {
  Bytes data(size);
  for (std::size_t k = 0; k < size; ++k) data[k] = static_cast<std::uint8_t>(first + k);
  return data;
}

// The PLC's side of a good exchange of a block of `sendCount` bytes up to its answer.
void Handshake(Bytes& script, int sendCount) {
  fuzz::AppendChunk(script, false, 2, {kAck});               // ACK after ENQ
  const int packets = sendCount > 64 ? (sendCount + 63) / 64 : 1;
  for (int k = 0; k < packets; ++k) fuzz::AppendChunk(script, false, 3, {kAck});
  fuzz::AppendChunk(script, false, 4, {kAck, kEnq});          // after EOT
}

bool BlockSeeds(const std::string& dir) {
  bool ok = true;
  {  // a good short answer: 30 00
    Bytes in = {0x00, 2, 0x00};
    Handshake(in, 2);
    fuzz::AppendChunk(in, false, 10, Packet(0, {0x30, 0x00}));
    fuzz::AppendChunk(in, false, 10, {kEot});
    ok &= Put(dir, "good-short-answer", in);
  }
  {  // a long answer in three packets into a small capacity, a block of three packets sent
    Bytes in = {0x01 | (16 << 2), 130, 0x01};
    Handshake(in, 130);
    for (std::uint8_t k = 0; k < 3; ++k) {
      fuzz::AppendChunk(in, false, 8, Packet(k, DataOf(k < 2 ? 64 : 20, static_cast<std::uint8_t>(k * 64))));
    }
    fuzz::AppendChunk(in, false, 8, {kEot});
    ok &= Put(dir, "three-packets-small-capacity", in);
  }
  {  // a packet delivered in pieces, the last piece late
    Bytes in = {0x03 | (2 << 2), 1, 0x00};
    Handshake(in, 1);
    const Bytes packet = Packet(0, DataOf(40, 0x41));
    fuzz::AppendChunk(in, false, 5, Bytes(packet.begin(), packet.begin() + 9));
    fuzz::AppendChunk(in, true, 30, Bytes(packet.begin() + 9, packet.begin() + 30));
    fuzz::AppendChunk(in, true, 700, Bytes(packet.begin() + 30, packet.end()));
    fuzz::AppendChunk(in, false, 5, {kEot});
    ok &= Put(dir, "split-packet", in);
  }
  {  // a PLC that stops inside a packet
    Bytes in = {0x00, 0, 0x05};
    Handshake(in, 0);
    const Bytes packet = Packet(0, DataOf(60, 0x20));
    fuzz::AppendChunk(in, false, 5, Bytes(packet.begin(), packet.begin() + 20));
    ok &= Put(dir, "stall-inside-packet", in);
  }
  {  // repeated ENQ, a bad header, a bad check byte, a negative count, junk, then EOT
    Bytes in = {0x00, 64, 0x00};
    Handshake(in, 64);
    Bytes packet = Packet(0, DataOf(5, 0x10));
    packet.insert(packet.begin(), {kEnq, kEnq});
    fuzz::AppendChunk(in, false, 5, packet);
    fuzz::AppendChunk(in, false, 5, {kSoh, 0x01, 0x01, 0x02, 0x30, 0x00, 0xCF});   // even sum
    Bytes bad = Packet(2, {0x30, 0x01});
    bad.back() ^= 0x55;
    fuzz::AppendChunk(in, false, 5, bad);
    fuzz::AppendChunk(in, false, 5, {kSoh, 0x03, 0xFC, 0x90, 0x11, 0x22});
    fuzz::AppendChunk(in, false, 5, {0x7F});
    fuzz::AppendChunk(in, false, 5, {kEot});
    ok &= Put(dir, "irregular-packets", in);
  }
  {  // no ACK to the ENQ, the turnaround's ENQ late, then an answer with no room for it
    Bytes in = {0x02 | (4 << 2), 251, 0x06};
    fuzz::AppendChunk(in, false, 3500, {kAck});
    fuzz::AppendChunk(in, false, 10, {kAck});
    fuzz::AppendChunk(in, true, 2500, {kEnq});
    fuzz::AppendChunk(in, false, 10, Packet(0, {0x32, 0x00, 0x01}));
    fuzz::AppendChunk(in, false, 10, {kEot});
    ok &= Put(dir, "late-enq-no-buffer", in);
  }
  ok &= Put(dir, "silent", {0x00, 0, 0x04});
  return ok;
}

bool TextSeeds(const std::string& dir) {
  bool ok = true;
  {  // every exchange answered as a healthy PLC does
    Bytes in = {0x00, 0x00, 21, 0x00};
    fuzz::AppendChunk(in, false, 3, Text("00300\r\n"));
    fuzz::AppendChunk(in, false, 3, Text("00300\r\n"));
    for (int k = 0; k < 16; ++k) fuzz::AppendChunk(in, false, 3, Text(k % 3 == 0 ? "1\r\n" : "0\r\n"));
    fuzz::AppendChunk(in, false, 3, Text("1,00010,00030\r\n"));
    fuzz::AppendChunk(in, false, 3, Text("CC\r\n"));
    fuzz::AppendChunk(in, false, 3, Text("CC\r\n"));
    ok &= Put(dir, "healthy-plc", in);
  }
  {  // DM answers that never agree, then errors
    Bytes in = {0x01, 0x00, 108, 0x01};
    const char* replies[] = {"00001\r\n", "00002\r\n", "E1\r\n", "00002\r\n", "4294967296",
                             "0000", "12\r\n", "", "E1\r\n", "00013\r\n"};
    for (const char* reply : replies) fuzz::AppendChunk(in, false, 5, Text(reply));
    ok &= Put(dir, "dm-disagreeing", in);
  }
  {  // replies split over two reads and arriving late
    Bytes in = {0x0F, 0x00, 49, 0x00};
    fuzz::AppendChunk(in, false, 2, Text("003"));
    fuzz::AppendChunk(in, true, 1, Text("00\r\n"));
    fuzz::AppendChunk(in, false, 99, Text("00300\r\n"));
    fuzz::AppendChunk(in, false, 150, Text("1\r\n"));
    fuzz::AppendChunk(in, false, 3, Text("1"));
    fuzz::AppendChunk(in, false, 3, Text("0,0"));
    fuzz::AppendChunk(in, true, 1, Text("0000,0"));
    ok &= Put(dir, "split-and-late", in);
  }
  {  // T48 forms
    Bytes in = {0x04, 0x00, 0, 0x00};
    fuzz::AppendChunk(in, false, 3, Text(std::string("0,1,0\0,5", 8)));
    ok &= Put(dir, "t48-short", in);
    Bytes other = {0x04, 0x00, 0, 0x04};
    fuzz::AppendChunk(other, false, 3, Text("1,00000,09999999999\r\n"));
    ok &= Put(dir, "t48-overflow-wrap", other);
  }
  {  // greeting with one C in second place, then a final test
    Bytes in = {0x08, 0x00, 0, 0x01};
    fuzz::AppendChunk(in, false, 3, Text("CF\r\n"));
    fuzz::AppendChunk(in, false, 3, Text("xC"));
    ok &= Put(dir, "greeting-second-c", in);
  }
  ok &= Put(dir, "no-port", {0x00, 0x80, 0x00, 0x28});
  return ok;
}

Bytes CodSeed(std::vector<std::uint8_t> options, SyntheticCod cod) {
  options.resize(16, 0);
  const Bytes file = cod.Build();
  options.insert(options.end(), file.begin(), file.end());
  return options;
}

bool CodSeeds(const std::string& dir) {
  bool ok = true;
  {  // production: serial 1234 into a placeholder program, every DM carried
    SyntheticCod cod;
    ok &= Put(dir, "production-default", CodSeed({0x0D, 12, 0x04, 0xD2, 0, 0, 0x12, 0x34, 0x00, 0x0F,
                                                  0x01, 0x2C, 0, 0x00, 0x64, 0}, cod));
  }
  {  // service: another real serial number in the file, the operator says No
    SyntheticCod cod;
    cod.serial = 4321;
    cod.serialForm = SerialForm::Op18Dm9;
    cod.size = 900;
    ok &= Put(dir, "service-other-serial", CodSeed({0x04, 12, 0x10, 0xE1, 0x01, 0x09, 0, 0, 0, 0,
                                                    0x00, 0x05, 1, 0x00, 0x10, 0}, cod));
  }
  {  // carry-over mode, largest file, model 4, read-back identical
    SyntheticCod cod;
    cod.size = 19994;
    cod.serialForm = SerialForm::Op17Dm9;
    ok &= Put(dir, "largest-model4-identical", CodSeed({0x30, 8, 0, 0, 0x00, 0x02, 0xAB, 0xCD,
                                                        0x12, 0x34, 0, 0, 3, 0, 0, 0}, cod));
  }
  {  // no serial instruction, no relay loads, bare DM forms, read-back one byte off
    SyntheticCod cod;
    cod.size = 400;
    cod.serialForm = SerialForm::None;
    cod.hasRelay3000 = false;
    cod.hasRelay3100 = false;
    for (int dm : SyntheticCod::kStandardDms) cod.dmForms[dm] = DmForm::Bare;
    ok &= Put(dir, "no-serial-bare-forms", CodSeed({0xA6, 13, 0xFF, 0xFB, 0x0A, 0x1C, 0, 0, 0, 0,
                                                    0xFF, 0xFF, 6, 0x7F, 0xFF, 77}, cod));
  }
  {  // the T48 boundary: 99 bytes hold the preset, 98 do not
    SyntheticCod cod;
    cod.size = 99;
    ok &= Put(dir, "t48-boundary", CodSeed({0x01, 7}, cod));
    Bytes tiny = {0x01, 10};
    tiny.resize(16, 0);
    tiny.push_back(0x02);
    ok &= Put(dir, "one-byte", tiny);
  }
  return ok;
}

bool SettingsSeeds(const std::string& dir) {
  bool ok = true;
  ok &= Put(dir, "typical", Text("# Velunor updater settings\nPort=/dev/ttyUSB0\nLastCOD=/home/a b/KVR_1.COD\n"
                                  "Operator=Anna\nService Code=SV\n"));
  ok &= Put(dir, "escapes", Text("na\\=me=va\\\\l\\nue\\r\\=x\nempty=\n=no name\n#note=1\n\n"));
  ok &= Put(dir, "bad-escape", Text("a=b\\t\n"));
  ok &= Put(dir, "carriage-return", Text("a=b\r\nc=d\n"));
  ok &= Put(dir, "no-equals", Text("justtext"));
  ok &= Put(dir, "duplicate-names", Text("a=1\na=2\nb=\\\n"));
  return ok;
}

// Two bytes of host count, the host's bytes, the capture.
Bytes ReplaySeed(const std::string& host, const std::string& capture) {
  Bytes seed = {static_cast<std::uint8_t>(host.size() >> 8), static_cast<std::uint8_t>(host.size())};
  seed.insert(seed.end(), host.begin(), host.end());
  seed.insert(seed.end(), capture.begin(), capture.end());
  return seed;
}

bool MoreSeeds(const std::string& out) {
  bool ok = true;
  const std::string capture =
      "# velunor line capture 1\n0 open /dev/ttyUSB0\n0 tx 43 51 0D\n9 rx 43 46\n10 rx 0D 0A\n"
      "100 purge rx tx\n400 tx 52 44 20 31 0D\n410 timeout\n415 rx 30 30 30 31 32 0D 0A\n";
  ok &= Put(out + "/capture_replay", "greeting-and-dm", ReplaySeed("CQ\rRD 1\r", capture));
  ok &= Put(out + "/capture_replay", "departure", ReplaySeed("CQ\rRD 2\r", capture));
  ok &= Put(out + "/capture_replay", "empty-events",
            ReplaySeed("\n\n", "# velunor line capture 1\n2 tx 0A\n2 rx\n3 tx\n"));
  ok &= Put(out + "/capture_replay", "bad-byte", ReplaySeed("", "1 tx 4G\n"));

  ok &= Put(out + "/run_record_json", "operator", Text("Anna M\xFCller \"QA\"\\lab\r\n\t\x01"));
  ok &= Put(out + "/run_record_json", "path", Text("/home/a b/KVR100/KVR_2345.COD"));

  ok &= Put(out + "/html_text", "markup", Text("<b>R&D</b> \"x\" -- -->"));
  ok &= Put(out + "/html_text", "dashes", Text("---- a - b --"));

  const auto args = [](std::initializer_list<std::string> list) {
    Bytes bytes;
    for (const std::string& argument : list) {
      bytes.insert(bytes.end(), argument.begin(), argument.end());
      bytes.push_back(0);
    }
    return bytes;
  };
  ok &= Put(out + "/command_line", "update", args({"--port", "/dev/ttyUSB0", "--log", "--production",
                                                   "--operator", "Anna", "--json"}));
  ok &= Put(out + "/command_line", "equals-forms", args({"--port=/dev/ttyS0", "--capture=", "--verify", "x.cod"}));
  ok &= Put(out + "/command_line", "wrong", args({"--port", "--bogus", "-h"}));

  ok &= Put(out + "/terminal_answers", "words", Text(std::string("\x03") + "y\nmaybe\nNo\nretry\ni\n\nc\n/tmp/new\n"));
  ok &= Put(out + "/terminal_answers", "end-of-input", Text(std::string("\xC1") + "o"));

  ok &= Put(out + "/plc_state_file", "memory", Text("# a PLC\ndm 21 300\ndm 109 2345\nrelay 3100 1\nt48 250\nrunning 0\nwrites 2\n"));
  ok &= Put(out + "/plc_state_file", "bad-line", Text("dm 10000 1\n"));
  ok &= Put(out + "/plc_state_file", "missing-program", Text("program none.cod\n"));

  ok &= Put(out + "/serial_ledger", "bench",
            Text("4001\ttaken\t2027-01-04T08:00:00Z\t/dev/ttyUSB0\t\n4002\ttaken\t2027-01-04T08:00:01Z\t/dev/ttyUSB1\t\n"
                 "4001\tused\t2027-01-04T08:00:40Z\t/dev/ttyUSB0\t\n4002\tfailed\t2027-01-04T08:00:41Z\t/dev/ttyUSB1\t\n"
                 "4001\tok\t2027-01-04T08:01:30Z\t/dev/ttyUSB0\t\n4002\tfreed\t2027-01-04T09:00:00Z\toperator\t\n"
                 "4001\tfreed\t2027-01-04T09:10:00Z\toperator\tforced: plate destroyed\n"));
  ok &= Put(out + "/serial_ledger", "early-and-torn",
            Text("2401\ttaken\t2026-12-30T16:50:01Z\tsocket://bench:4001\n2401\tfailed\t2026-12-30T16:51:00Z\t"
                 "socket://bench:4001\r\n2402\ttak"));
  ok &= Put(out + "/serial_list", "batch", Text("# batch 7\n4711\n\n  4713\r\n4712\n"));
  ok &= Put(out + "/serial_list", "bad-line", Text("4711\nx12\n65536\n"));
  // A saved program of 1,500 bytes with its proof, then the same cut, and with no proof.
  {
    SyntheticCod program;
    program.size = 1500;
    program.serial = 2345;
    const Bytes saved = program.Build();
    const std::string proof = ProofText(ProofOfSavedProgram(saved, 2345, "2026-12-21T22:35:00Z", "/dev/ttyUSB0"));
    const auto input = [](const std::string& text, const Bytes& file) {
      Bytes bytes = {static_cast<std::uint8_t>(text.size() >> 8), static_cast<std::uint8_t>(text.size() & 0xFF)};
      bytes.insert(bytes.end(), text.begin(), text.end());
      bytes.insert(bytes.end(), file.begin(), file.end());
      return bytes;
    };
    ok &= Put(out + "/restore_file", "proved", input(proof, saved));
    ok &= Put(out + "/restore_file", "cut", input(proof, Bytes(saved.begin(), saved.begin() + 500)));
    ok &= Put(out + "/restore_file", "no-proof", input("", saved));
  }

  ok &= Put(out + "/settings_load", "typical", Text("# Velunor updater settings\nLast Port=/dev/ttyUSB0\nOperator 1=Anna\n"));
  ok &= Put(out + "/settings_load", "odd-lines", Text("Last Port\r\nLast Customer=old\n=\\q\nOperator 1=J\xF6rg\r\n"));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: velunor-fuzz-seeds OUTDIR\n";
    return 2;
  }
  const std::string out = argv[1];
  mkdir(out.c_str(), 0755);
  const bool ok = BlockSeeds(out + "/block_receive") && TextSeeds(out + "/text_replies") &&
                  CodSeeds(out + "/cod_image") && SettingsSeeds(out + "/settings_file") &&
                  MoreSeeds(out);
  if (!ok) std::cerr << "velunor-fuzz-seeds: cannot write into " << out << "\n";
  return ok ? 0 : 1;
}
