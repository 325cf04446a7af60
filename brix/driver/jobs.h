// The entry points of the jobs of brix. Each takes the process's argument count and vector unchanged
// (argv[0] the program, argv[1] the option, its own arguments from argv[2]) and returns 0 on success,
// -1 to have the usage text printed, or -2 after printing its own error; any other value becomes the
// exit status.
#pragma once

namespace brix {

int TargetInfoJob(int argc, char** argv);                // -c    target information
int L1TraceJob(int argc, char** argv);                   // -l1   layer-1 trace generation
int L1ValidationJob(int argc, char** argv);              // -l1v  layer-1 validation definitions
int PsTraceJob(int argc, char** argv);                   // -ps   protocol-stack trace information
int GlobalVarJob(int argc, char** argv);                 // -gv   global-variable information
int UnionTagJob(int argc, char** argv);                  // -un   union-tag information
int CustomInfoJob(int argc, char** argv, int mode);      // -cm (mode 0), -ap (mode 1)
int SplitSystemJob(int argc, char** argv);               // -ss   split-system information
int TraceCountJob(int argc, char** argv);                // -rle  trace-file counting
int ScreenIdJob(int argc, char** argv);                  // -src  screen-id candidate header
int SignJob(int argc, char** argv);                      // -sign signing with the external tool
int DumpJob(int argc, char** argv);                      // -dump the database as JSON

}  // namespace brix
