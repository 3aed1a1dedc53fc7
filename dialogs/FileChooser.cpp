// ours
#include "FileChooser.h"

namespace quendle {

FileChooser::~FileChooser() = default;

} // namespace quendle
