// Built like a view: must not compile, App is out of the views' reach.
#include "app/app.hpp"
