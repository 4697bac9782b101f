#pragma once
// The exit statuses that the tools share, so that a script reads them alike from either tool.
// Each tool's --help says what they mean for it.

namespace ToolCommon {

enum TExit : int {
    ExitOk = 0,      // done
    ExitBadRows = 1, // done, but some rows (of a site list, of an input file) could not be used
    ExitUsage = 2,   // the command line is wrong
    ExitTable = 3,   // the table cannot be opened, read or written, or is no table
    ExitIo = 4,      // an input cannot be read, or an output written
};

} // namespace ToolCommon
