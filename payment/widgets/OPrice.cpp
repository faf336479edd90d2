#include "payment/widgets/OPrice.h"
