#pragma once

// Makes the payment screens, panels and widgets known to the nib loader: their outlets and
// action selectors. Safe to call any number of times.
void registerPaymentNibClasses();
