#pragma once

// std
#include <string>

namespace quendle {

// A failure of the file layer or of the hex conversion, as the user sees it:
// the error box is titled "Error: <number>" and shows the description.
//
// The numbering, one number per kind of failure:
//   13  Type mismatch: a 2-digit group of hex text is not a hexadecimal number
//   52  Bad file name: the path is empty or cannot name a file
//   53  File not found
//   54  Not a regular file: a folder, a pipe, a device or a socket
//   55  File in use: another program held a lock on it for longer than a save waits
//   57  Device I/O error
//   61  Disk full
//   62  Input past end of file: a read reaches beyond the last byte
//   63  Bad file position: a negative offset
//   64  Write past end of file: writes never change a file's length
//   70  Permission denied
//   75  Path/File access error: any other refusal of the operating system
struct FileError {
    enum Number : int {
        TypeMismatch = 13,
        BadFileName = 52,
        FileNotFound = 53,
        NotARegularFile = 54,
        FileInUse = 55,
        DeviceIoError = 57,
        DiskFull = 61,
        InputPastEnd = 62,
        BadFilePosition = 63,
        WritePastEnd = 64,
        PermissionDenied = 70,
        PathFileAccessError = 75,
    };

    int number = 0;
    std::string description;

    // The error for a failed system call; `what` names the file or the step.
    static FileError fromErrno(int error, const std::string& what);
    static FileError make(Number number, const std::string& what);
    static const char* text(Number number);
};

} // namespace quendle
