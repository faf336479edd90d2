#pragma once

// Makes the card screens, the card form and the card type cell known to the nib loader (after
// the payment centre's own classes). Safe to call any number of times.
void registerCardNibClasses();
