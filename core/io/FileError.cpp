// ours
#include "FileError.h"

// std
#include <cerrno>
#include <cstring>

namespace quendle {

const char* FileError::text(Number number)
{
    switch (number) {
    case TypeMismatch:
        return "Type mismatch: the text is not a hexadecimal number";
    case BadFileName:
        return "Bad file name";
    case FileNotFound:
        return "File not found";
    case NotARegularFile:
        return "Not a regular file";
    case FileInUse:
        return "File in use: another program kept it locked for longer than a save waits";
    case DeviceIoError:
        return "Device I/O error";
    case DiskFull:
        return "Disk full";
    case InputPastEnd:
        return "Input past end of file";
    case BadFilePosition:
        return "Bad file position";
    case WritePastEnd:
        return "Write past end of file; nothing was written there";
    case PermissionDenied:
        return "Permission denied";
    case PathFileAccessError:
        return "Path/File access error";
    }
    // Reached by a value that matches no case, such as the 0 a default-built FileError holds.
    return "Unknown error";
}

FileError FileError::make(Number number, const std::string& what)
{
    FileError error;
    error.number = number;
    error.description = text(number);
    // With nothing to name, the description stays the bare text, without a dangling colon.
    if (!what.empty())
        error.description += ": " + what;
    return error;
}

FileError FileError::fromErrno(int error, const std::string& what)
{
    // The answer for any errno the switch does not list.
    Number number = PathFileAccessError;
    switch (error) {
    case ENOENT:
    // ENOTDIR means a folder part of the path is not a folder, so the file can't be there either.
    case ENOTDIR:
        number = FileNotFound;
        break;
    case EISDIR:
    case ENXIO:
    case ENODEV:
        number = NotARegularFile;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        number = PermissionDenied;
        break;
    case ENOSPC:
    case EDQUOT:
        number = DiskFull;
        break;
    case EIO:
        number = DeviceIoError;
        break;
    default:
        break;
    }
    FileError result = make(number, what);
    // The system's own reason goes last, since several errno values share one number: EACCES and
    // EROFS both give 70. It is looked up from the `error` argument, because building the strings
    // above may change errno. ENOENT for "a.bin" reads "File not found: a.bin (No such file or
    // directory)" in the C locale.
    result.description += " (" + std::string(std::strerror(error)) + ")";
    return result;
}

} // namespace quendle
