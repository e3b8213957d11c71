// Built like a view: must not compile, the engine is out of the views' reach.
#include <mesk/engine_api/engine.hpp>
