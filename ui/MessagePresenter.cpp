// ours
#include "MessagePresenter.h"

namespace quendle {

MessagePresenter::~MessagePresenter() = default;

} // namespace quendle
