// Fuzz target: the decoder's readers over hostile bytes. The first byte chooses a message payload, a
// protocol-stack trace's arguments or a layer-1 capture (fed in pieces whose size the second byte sets),
// all read with one fixed information file that has records of every kind.
#include <cstdint>
#include <span>
#include <string>

#include "decoder.h"
#include "l1_format.h"
#include "render.h"

namespace {

using namespace brix;
namespace tc = typecode;

// The type passes through tc::WithDimCount with the number of dims, for example 2 for {2, 3}, and
// dims keeps the extents themselves.
FieldInfo Member(const char* name, uint32_t type, const char* type_name = "", std::initializer_list<uint32_t> dims = {}) {
  FieldInfo f;
  f.name = Ident(name);
  f.type = tc::WithDimCount(type, static_cast<uint32_t>(dims.size()));
  f.type_name = Ident(type_name);
  f.dims = DimList(dims);
  return f;
}

// Each type is laid out before it is added, and pair_struct comes before the union and the struct
// that contain it.
Database MakeDatabase() {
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
  t.SetDescription(d);
  EnumInfo mode;
  mode.name = Ident("mode_enum");
  mode.enumerators = {{Ident("MODE_IDLE"), 0}, {Ident("MODE_BUSY"), 5}};
  t.LayoutEnum(mode);
  t.AddEnum(mode);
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
  probe.members = {Member("mode", tc::kEnum, "mode_enum"),
                   Member("flags", tc::kInt | tc::kUnsigned | tc::kBitField | (3u << tc::kBitWidthShift)),
                   Member("pairs", tc::kStruct, "pair_struct", {2, 3}), Member("where", tc::kVoid | 1),
                   Member("ratio", tc::kDouble), Member("kind", tc::kChar), Member("choice", tc::kUnion, "choice_union"),
                   Member("no_items", tc::kInt | tc::kUnsigned), Member("items_size", tc::kInt | tc::kUnsigned),
                   Member("items", tc::kStruct | 1, "pair_struct"), Member("no_raw", tc::kChar),
                   Member("raw_size", tc::kChar), Member("raw", tc::kVoid | 1)};
  t.LayoutStruct(probe);
  t.AddStruct(probe);
  // The message carrier is a nameless field of probe_struct type that carries the struct's
  // laid-out size. It is registered as message 1, the id that case 0 decodes.
  FieldInfo carrier = Member("", tc::kStruct, "probe_struct");
  carrier.size = probe.size;
  t.AddMessage(1, carrier);
  // The union member choice is tied to the member kind, and a kind of 2 selects the member pair.
  db.AddUnionTag({"probe_struct", "choice", "kind"});
  db.AddUnionTagCase({"probe_struct", "kind", 2, "pair"});

  PsTrace trace;
  trace.id = 1;
  trace.name = "PS";
  trace.display_text = "%%% % %% % % % % % %";
  // Bits 1, 2 and 4 of each type value fill the first three fields of its spec. For example, 13
  // gives 1, 0 and 4, and 6 gives 0, 2 and 4.
  for (uint32_t type : {0u, 1u, 5u, 6u, 8u, 9u, 13u, 15u, 16u}) {
    trace.args.push_back(PsArgSpec{uint8_t(type & 1), uint8_t(type & 2), uint8_t(type & 4), 1, type, type, "mode_enum"});
  }
  db.ps_traces[1] = trace;

  // There are 24 modules of 6 messages each, all with the same class and string lists.
  for (int p = 0; p < 24; ++p) {
    L1Module m;
    m.name = "M" + std::to_string(p);
    m.classes = {"C"};
    m.strings = {"s0", "s1"};
    for (uint32_t k = 0; k < 6; ++k) {
      L1Message msg;
      msg.name = m.name + "_" + std::to_string(k);
      msg.class_index = static_cast<int32_t>(k % 2);  // class 1 does not exist
      msg.display_text = "% %";
      // The second argument's last field is (k + 5) % 6, which is 5 for k = 0 and 0 for k = 1.
      // argument_bytes sums the l1::ArgSize of both arguments.
      msg.args = {L1ArgSpec{1, 3, k % 3, k}, L1ArgSpec{0, 0, 0, (k + 5) % 6}};
      msg.argument_bytes = static_cast<uint16_t>(l1::ArgSize(k) + l1::ArgSize((k + 5) % 6));
      m.messages.push_back(msg);
    }
    db.l1_modules.push_back(m);
  }
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The database and decoder are built once per process and shared by every input.
  static const Database db = MakeDatabase();
  static const decode::Decoder decoder(db);
  if (size < 2) return 0;
  // The first two bytes choose the reader and the piece size and are not part of the decoded
  // input.
  const std::span<const uint8_t> bytes(data + 2, size - 2);
  std::string out;
  decode::DecodeError e;
  switch (data[0] % 3) {
    case 0: {
      decode::DecodedMessage m;
      if (decoder.DecodeMessage(1, bytes, m, e)) {
        decode::MessageText(m, 4, out);
        decode::MessageJson(m, out);
      } else if (e.offset > bytes.size()) {
        __builtin_trap();  // an error names a byte of the input
      }
      break;
    }
    case 1: {
      decode::DecodedPsTrace t;
      if (decoder.DecodePsTrace(1, bytes, t, e)) {
        decode::PsTraceText(t, out);
        decode::PsTraceJson(t, out);
      } else if (e.offset > bytes.size()) {
        __builtin_trap();
      }
      break;
    }
    default: {
      // Bit 2 of the first byte sets the reader's flag, and both settings occur with data[0] % 3
      // == 2: for example, 2 gives 0 and 14 gives 4.
      decode::CaptureReader reader(data[0] & 4);
      decode::DecodedL1Trace trace;
      // The piece size runs from 1 to 256, never 0, so the loop always advances.
      const size_t piece = 1 + data[1];
      uint64_t last_error = 0;
      bool any_error = false;
      auto on_error = [&](const decode::DecodeError& err) {
        // Errors come in stream order and name bytes of the stream.
        if (err.offset >= bytes.size() || (any_error && err.offset < last_error)) __builtin_trap();
        last_error = err.offset;
        any_error = true;
      };
      auto on_record = [&](std::span<const uint8_t> record, uint64_t offset) {
        // Each record must be whole 4-byte words and lie inside the stream at its offset.
        if (record.size() < 4 || record.size() % 4 != 0 || offset + record.size() > bytes.size()) __builtin_trap();
        decode::DecodeError err;
        if (decoder.DecodeL1Trace(record, offset, trace, err)) {
          // The text is cleared for each record so that it does not grow over a long capture.
          out.clear();
          decode::L1TraceText(trace, out);
          decode::L1TraceJson(trace, out);
        } else {
          on_error(err);
        }
      };
      // With 10 bytes and pieces of 4, the calls cover bytes 0–3, 4–7 and 8–9, and last is set on
      // the third. Empty input still makes one call with n = 0 and last set.
      for (size_t at = 0;; at += piece) {
        const size_t n = at < bytes.size() ? std::min(piece, bytes.size() - at) : 0;
        const bool last = at + n >= bytes.size();
        // min keeps the subspan offset within range when the input is empty.
        reader.Feed(bytes.subspan(std::min(at, bytes.size()), n), last, on_record, on_error);
        if (last) break;
      }
      break;
    }
  }
  return 0;
}
