// One part of the message rows (see message_rows.hpp).
#include "messages/message_rows.hpp"

namespace mesk::ordra_gui::message_rows {

template void add<1>(Rows&);

}  // namespace mesk::ordra_gui::message_rows
