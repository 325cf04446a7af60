// The decoded records as text lines for people and as one JSON object per line for scripts.
#pragma once

#include <string>

#include "decoder.h"

namespace brix::decode {

// Each appends its lines (ending in a line feed) to `out`.
void MessageText(const DecodedMessage& m, uint32_t pointer_size, std::string& out);
void MessageJson(const DecodedMessage& m, std::string& out);
void PsTraceText(const DecodedPsTrace& t, std::string& out);
void PsTraceJson(const DecodedPsTrace& t, std::string& out);
void L1TraceText(const DecodedL1Trace& t, std::string& out);
void L1TraceJson(const DecodedL1Trace& t, std::string& out);

}  // namespace brix::decode
