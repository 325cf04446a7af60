// The decoder on a small hand-made information file: layouts of either byte order, bit-fields, enums,
// variable arrays, union tags, printf formatting and the framing of captures, good and bad.
#include "decoder.h"

#include <gtest/gtest.h>

#include "l1_format.h"
#include "render.h"

namespace brix::decode {
namespace {

namespace tc = typecode;

// Builds a small Database by hand and checks the decoder against exact output. The database
// describes a 32-bit target of either byte order with enums, a struct, a union, and a probe struct
// using bit-fields, an array of structs, a pointer, a float, a union chosen by another member and
// a trailing variable array; the probe struct is message 7, alongside one protocol-stack trace and
// one layer-1 module. ProbeBytes writes a probe payload at the offsets the layout computed. The
// tests decode and render it, then damage it and check the byte offset each error names.
// DecodeCapture feeds layer-1 captures in pieces of several sizes to show that framing does not
// depend on how the input is split. Member builds a field, putting the dimension count into its
// type code.
FieldInfo Member(const char* name, uint32_t type, const char* type_name = "", std::initializer_list<uint32_t> dims = {}) {
  FieldInfo f;
  f.name = Ident(name);
  f.type = tc::WithDimCount(type, static_cast<uint32_t>(dims.size()));
  f.type_name = Ident(type_name);
  f.dims = DimList(dims);
  return f;
}

// A target of 32-bit ints and pointers; `big` chooses its byte order.
Database MakeDatabase(bool big) {
  Database db;
  TypeDatabase& t = db.target_types;
  PlatformDescription d;
  d.char_size = d.char_align = 1;
  d.short_size = d.short_align = 2;
  d.int_size = d.int_align = d.long_size = d.long_align = d.pointer_size = d.pointer_align = 4;
  d.long_long_size = d.long_long_align = d.double_size = d.double_align = d.long_double_size = d.long_double_align = 8;
  d.float_size = d.float_align = 4;
  d.max_align = 8;
  d.enum_mode = 1;
  d.default_enum_type = tc::kInt >> 16;
  // Selects the target's byte order; 1 is big-endian, as the decode results below confirm.
  d.platform_extra = big ? 1 : 0;
  t.SetDescription(d);

  EnumInfo mode;
  mode.name = Ident("mode_enum");
  mode.enumerators = {{Ident("MODE_IDLE"), 0}, {Ident("MODE_BUSY"), 5}};
  // Each type is laid out and added before any type naming it is laid out: probe_struct names
  // pair_struct, choice_union and mode_enum.
  t.LayoutEnum(mode);
  t.AddEnum(mode);
  EnumInfo msgs;
  msgs.name = Ident("msg_type");
  msgs.enumerators = {{Ident("MSG_ID_PROBE"), 7}};
  t.LayoutEnum(msgs);
  t.AddEnum(msgs);

  StructInfo pair;
  pair.name = Ident("pair_struct");
  pair.members = {Member("a", tc::kChar | tc::kUnsigned), Member("b", tc::kShort)};
  t.LayoutStruct(pair);
  t.AddStruct(pair);
  StructInfo choice;
  choice.name = Ident("choice_union");
  choice.members = {Member("word", tc::kInt | tc::kUnsigned), Member("pair", tc::kStruct, "pair_struct")};
  t.LayoutUnion(choice);
  t.AddUnion(choice);

  StructInfo probe;
  probe.name = Ident("probe_struct");
  // The field widths are 3 and 4 bits, packed into the type code at kBitWidthShift.
  FieldInfo bits = Member("flags", tc::kInt | tc::kUnsigned | tc::kBitField | (3u << tc::kBitWidthShift));
  FieldInfo sbits = Member("delta", tc::kInt | tc::kBitField | (4u << tc::kBitWidthShift));
  probe.members = {Member("mode", tc::kEnum, "mode_enum"), bits, sbits, Member("pairs", tc::kStruct, "pair_struct", {2}),
                   Member("where", tc::kVoid | 1), Member("ratio", tc::kFloat), Member("kind", tc::kChar),
                   Member("choice", tc::kUnion, "choice_union"), Member("no_items", tc::kShort | tc::kUnsigned),
                   Member("items_size", tc::kShort | tc::kUnsigned), Member("items", tc::kShort | 1)};
  t.LayoutStruct(probe);
  t.AddStruct(probe);
  FieldInfo alias = Member("probe_t", tc::kStruct, "probe_struct");
  t.LayoutTypedef(alias);
  t.AddTypedef(alias);
  FieldInfo carrier = Member("", tc::kTypedef, "probe_t");
  // The carrier takes the probe's size, known only after LayoutStruct has run; its id 7 matches
  // MSG_ID_PROBE, so the message can be found by name.
  carrier.size = probe.size;
  t.AddMessage(7, carrier);

  // When kind holds 2, choice is decoded as its pair member; the payload below sets kind to 2.
  db.AddUnionTag({"probe_struct", "choice", "kind"});
  db.AddUnionTagCase({"probe_struct", "kind", 2, "pair"});

  PsTrace trace;
  trace.id = 0x1001;
  trace.module_id = 1;
  trace.name = "PS_PROBE";
  trace.display_text = "n=% h=% e=% %% done %";
  // The expected text shows how these specs decode: a 4-byte signed value left-justified in 5
  // columns, a 2-byte value in hex, and a 4-byte mode_enum value by name; "%%" gives one "%" and a
  // "%" left over with no argument stays as it is.
  trace.args = {PsArgSpec{1, 0, 0, 0, 5, 1, ""}, PsArgSpec{0, 0, 1, 0, 0, 14, ""}, PsArgSpec{0, 0, 0, 0, 0, 6, "mode_enum"}};
  // 4 + 2 + 4 argument bytes.
  trace.argument_bytes = 10;
  db.ps_traces[trace.id] = trace;
  db.module_table.modules[1] = ModuleInfo{1, "MOD_PROBE"};

  L1Module phy;
  phy.name = "PHY";
  phy.classes = {"PHY_INFO"};
  phy.strings = {"idle", "busy"};
  L1Message m;
  m.name = "PHY_STATE";
  m.display_text = "state % fn % x=%";
  // The six argument bytes are a string index into phy.strings, a 3-byte frame number and a short
  // shown in hex; the record's first body byte picks the message.
  m.args = {L1ArgSpec{0, 0, 0, l1::kArgString}, L1ArgSpec{0, 0, 0, l1::kArgFrame}, L1ArgSpec{1, 6, 2, l1::kArgShort}};
  m.argument_bytes = 6;
  phy.messages.push_back(m);
  db.l1_modules.push_back(phy);
  return db;
}

// The probe payload in either byte order.
std::vector<uint8_t> ProbeBytes(const Database& db, bool big) {
  const StructInfo& s = *db.target_types.FindStruct("probe_struct");
  std::vector<uint8_t> b(s.size, 0);
  // Writes byte i of v to offset + i, or to offset + size - 1 - i for big-endian, at every member
  // of that name.
  auto put = [&](const char* member, uint64_t v, size_t size) {
    for (const FieldInfo& m : s.members) {
      if (m.name.view() != member) continue;
      for (size_t i = 0; i < size; ++i) b[m.offset + (big ? size - 1 - i : i)] = static_cast<uint8_t>(v >> (8 * i));
    }
  };
  put("mode", 5, 4);
  // The low three bits of 0xFFFFFFFD and the top three bits of 0xBFFFFFFF are both 101.
  put("flags", big ? 0xBFFFFFFFu : 0xFFFFFFFDu, 4);  // 5 in the unit's first 3 bits, the rest not the field's
  put("delta", big ? 0xE0000000u : 0xEu, 4);        // -2 in 4 bits
  put("where", 0x20001000, 4);
  put("ratio", 0x3FC00000, 4);   // 1.5f
  put("kind", 2, 1);
  // Little-endian bytes 02 01 00 00 make pair a = 2, b = 0; big-endian 00 00 01 02 make a = 0, b =
  // 0x0102 = 258, as the expected text says.
  put("choice", 0x0102, 4);
  put("no_items", 2, 2);
  put("items_size", 4, 2);
  // members[3] is pairs, so its first byte is pairs[0].a.
  b[s.members[3].offset] = 9;  // pairs[0].a
  // The variable part follows the struct: two shorts, 0x1234 = 4660 and 0xFFFF = -1, 4 bytes in
  // all, matching no_items 2 and items_size 4.
  for (uint16_t v : {uint16_t{0x1234}, uint16_t{0xFFFF}}) {
    b.push_back(static_cast<uint8_t>(big ? v >> 8 : v));
    b.push_back(static_cast<uint8_t>(big ? v : v >> 8));
  }
  return b;
}

TEST(MessageDecode, BothByteOrdersGiveTheSameTree) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    const Database db = MakeDatabase(big);
    const Decoder decoder(db);
    DecodedMessage m;
    DecodeError e;
    ASSERT_TRUE(decoder.DecodeMessage(*decoder.MessageId("MSG_ID_PROBE"), ProbeBytes(db, big), m, e)) << e.offset << e.text;
    std::string text;
    MessageText(m, 4, text);
    EXPECT_EQ(text,
              "MSG_ID_PROBE (7): probe_t, " + std::to_string(db.target_types.FindStruct("probe_struct")->size) + " bytes\n"
              "  mode = MODE_BUSY\n"
              "  flags = 5\n"
              "  delta = -2\n"
              "  pairs\n"
              "    [0]\n      a = 9\n      b = 0\n"
              "    [1]\n      a = 0\n      b = 0\n"
              "  where = 0x20001000\n"
              "  ratio = 1.5\n"
              "  kind = 2\n"
              "  choice\n    pair\n      a = " + std::string(big ? "0" : "2") + "\n      b = " + std::string(big ? "258" : "0") + "\n"
              "  no_items = 2\n  items_size = 4\n  items = 0x00000000 -> [4660, -1]\n");
    std::string json;
    MessageJson(m, json);
    // Fields keep their declaration order in the JSON object.
    EXPECT_NE(json.find(R"("fields":{"mode":"MODE_BUSY","flags":5,"delta":-2,)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("items":[4660,-1])"), std::string::npos) << json;
  }
}

TEST(MessageDecode, BadPayloadsNameTheirByteOffset) {
  const Database db = MakeDatabase(false);
  const Decoder decoder(db);
  const std::vector<uint8_t> good = ProbeBytes(db, false);
  const size_t size = db.target_types.FindStruct("probe_struct")->size;
  struct Case {
    const char* what;
    uint32_t id;
    std::vector<uint8_t> bytes;
    uint64_t offset;
    const char* text;
  };
  // The error offset is where the bytes ran out: byte 10 of the cut payload.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 10);
  std::vector<uint8_t> leftover = good;
  // The tail ends at size + 4, where the extra byte is reported.
  leftover.push_back(0);
  // Three of the four tail bytes remain; the error names the start of the tail, at size.
  std::vector<uint8_t> short_tail(good.begin(), good.end() - 1);
  std::vector<uint8_t> mismatch = good;
  // members[9] is items_size; 5 bytes cannot hold a whole number of shorts.
  mismatch[db.target_types.FindStruct("probe_struct")->members[9].offset] = 5;  // items_size 5 for 2 shorts
  const std::vector<Case> cases = {
      {"truncated", 7, truncated, 10, "truncated payload"},
      {"left over", 7, leftover, size + 4, "1 bytes left over"},
      {"variable array cut short", 7, short_tail, size, "needs 4 bytes after the carrier"},
      {"size field disagrees", 7, mismatch, size, "do not make its size field's 5 bytes"},
      {"unknown id", 8, good, 0, "no carrier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedMessage m;
    DecodeError e;
    EXPECT_FALSE(decoder.DecodeMessage(c.id, c.bytes, m, e));
    EXPECT_EQ(e.offset, c.offset);
    EXPECT_NE(e.text.find(c.text), std::string::npos) << e.text;
  }
  EXPECT_FALSE(decoder.MessageId("MSG_ID_NONE"));
  // 0x100000000 needs 33 bits and is refused rather than wrapped to 0.
  EXPECT_FALSE(decoder.MessageId("0x100000000"));
  EXPECT_EQ(decoder.MessageId("0x7"), 7u);
}

TEST(PsDecode, FormatsLikePrintfAndChecksTheBytes) {
  const Database db = MakeDatabase(false);
  const Decoder decoder(db);
  const std::vector<uint8_t> bytes = {0xFE, 0xFF, 0xFF, 0xFF, 0x2A, 0x00, 5, 0, 0, 0};
  DecodedPsTrace t;
  DecodeError e;
  ASSERT_TRUE(decoder.DecodePsTrace(*decoder.TraceId("PS_PROBE"), bytes, t, e)) << e.text;
  EXPECT_EQ(t.text, "n=-2    h=0x2a e=MODE_BUSY % done %");
  std::string line;
  PsTraceText(t, line);
  EXPECT_EQ(line, "PS_PROBE (4097, MOD_PROBE): n=-2    h=0x2a e=MODE_BUSY % done %\n");

  // With 9 of 10 bytes the error is at 9; with 11 bytes it is at 10, the first extra byte; 0x1002
  // is not a trace.
  EXPECT_FALSE(decoder.DecodePsTrace(0x1001, std::span(bytes).first(9), t, e));
  EXPECT_EQ(e.offset, 9u);
  std::vector<uint8_t> longer = bytes;
  longer.push_back(1);
  EXPECT_FALSE(decoder.DecodePsTrace(0x1001, longer, t, e));
  EXPECT_EQ(e.offset, 10u);
  EXPECT_FALSE(decoder.DecodePsTrace(0x1002, bytes, t, e));
}

// A record of the capture: opening word, header and arguments, padding.
std::vector<uint8_t> Record(const std::vector<uint8_t>& body) {
  // The length sits in one byte, so a body must stay under 256 bytes. The good record below is 4 +
  // 7 = 11 bytes, padded to 12, which is why damage after it is reported at offset 12.
  std::vector<uint8_t> r = {kCaptureSync, 0, static_cast<uint8_t>(body.size()), 0};
  for (uint8_t b : body) r.push_back(b);
  while (r.size() % 4) r.push_back(kCapturePad);
  return r;
}

struct Decoded {
  std::vector<std::string> lines;
  std::vector<DecodeError> errors;
};

// Decodes a capture fed in pieces of `piece` bytes.
Decoded DecodeCapture(const Decoder& decoder, const std::vector<uint8_t>& capture, size_t piece) {
  Decoded d;
  CaptureReader reader(false);
  DecodedL1Trace trace;
  auto on_error = [&](const DecodeError& e) { d.errors.push_back(e); };
  auto on_record = [&](std::span<const uint8_t> record, uint64_t offset) {
    DecodeError e;
    if (!decoder.DecodeL1Trace(record, offset, trace, e)) return on_error(e);
    std::string line;
    L1TraceText(trace, line);
    d.lines.push_back(line);
  };
  // The at == 0 test gives an empty capture one Feed call with the final flag set; the piece
  // reaching the end is the one marked final.
  for (size_t at = 0; at < capture.size() || at == 0; at += piece) {
    const size_t n = std::min(piece, capture.size() - at);
    reader.Feed(std::span(capture).subspan(at, n), at + n >= capture.size(), on_record, on_error);
    if (at + n >= capture.size()) break;
  }
  return d;
}

TEST(L1Decode, GoodRecordsAroundDamageStillDecode) {
  const Database db = MakeDatabase(false);
  const Decoder decoder(db);
  const std::vector<uint8_t> good = Record({0x00, 1, 0x10, 0x20, 0x30, 0xAB, 0x00});  // busy, fn 0x302010, x=ab
  const std::string line = "PHY PHY_STATE PHY_INFO INFO: state busy fn 3153936 x=ab    \n";
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> parts;
    size_t lines;
    std::vector<uint64_t> error_offsets;
  };
  // Each case gives the lines expected and the offset of each error. In "unknown module" and
  // "unknown message" the error is at 4, the record's first body byte; in "length differs" and "no
  // bytes at all" it is at 0, the record's start. In "string out of range" it is at 5, the index 9
  // into two strings.
  const std::vector<Case> cases = {
      {"clean", {good, good}, 2, {}},
      {"garbage between", {good, {1, 2, 3, 4, 5, 6, 7, 8}, good}, 2, {12}},
      {"unknown module", {Record({0x20, 0}), good}, 1, {4}},
      {"unknown message", {Record({0x01}), good}, 1, {4}},
      {"length differs", {Record({0x00, 1, 2}), good}, 1, {0}},
      {"no bytes at all", {Record({}), good}, 1, {0}},
      {"string out of range", {Record({0x00, 9, 0x10, 0x20, 0x30, 0xAB, 0x00}), good}, 1, {5}},
      {"cut short", {good, std::vector<uint8_t>(good.begin(), good.begin() + 6)}, 1, {12}},
      {"half a word at the end", {good, {kCaptureSync, 0}}, 1, {12}},
      {"garbage at the end", {good, {9, 9, 9, 9, 9}}, 1, {12}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> capture;
    for (const auto& p : c.parts) capture.insert(capture.end(), p.begin(), p.end());
    // Pieces of 1 byte split every word, pieces of 5 cross the 4-byte word boundaries, and 4096
    // gives each capture at once; all must yield the same lines and offsets.
    for (size_t piece : {size_t{1}, size_t{5}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      const Decoded d = DecodeCapture(decoder, capture, piece);
      ASSERT_EQ(d.lines.size(), c.lines);
      for (const std::string& l : d.lines) EXPECT_EQ(l, line);
      ASSERT_EQ(d.errors.size(), c.error_offsets.size());
      for (size_t i = 0; i < d.errors.size(); ++i) EXPECT_EQ(d.errors[i].offset, c.error_offsets[i]) << d.errors[i].text;
    }
  }
}

}  // namespace
}  // namespace brix::decode
