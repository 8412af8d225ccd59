#include "modules/processing/router/router.h"

namespace Router {

//                                   inputs, outputs
const Shape AllowedShapes[16] = {
    {4, 4},  {4, 8},  {4, 16},  {4, 32},
    {8, 4},  {8, 8},  {8, 16},  {8, 32},
    {16, 4}, {16, 8}, {16, 16}, {16, 32},
    {32, 4}, {32, 8}, {32, 16}, {32, 32},
};

}  // namespace Router
