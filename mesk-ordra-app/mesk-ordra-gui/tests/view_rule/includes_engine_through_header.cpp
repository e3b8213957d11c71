// Built like a view: must not compile, an application header that holds the
// engine leads to it.
#include "document/document_tab.hpp"
