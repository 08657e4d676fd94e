// Graphics entry points of the function table whose own modules come
// later, each with its real signature and the PDEV check. None at present.
#pragma once
