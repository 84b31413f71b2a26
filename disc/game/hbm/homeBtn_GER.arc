hbmlayout 1
# The HOME button menu's layout, German: the menu's space runs from -290 to 290
# across and from -228 (bottom) to 228 (top). Texts come from the message table.
background 18 22 34 255
# top and bottom bars
box -290 168 290 228 52 62 92 255
box -290 -228 290 -168 52 62 92 255
# back to the game (top right), system menu and restart (middle row)
button 0 back_de 150 178 280 220 90 110 170 255 140 170 240 255
button 1 menu_de -250 -45 -20 45 70 90 150 255 120 150 230 255
button 2 reset_de 20 -45 250 45 70 90 150 255 120 150 230 255
cursor 14 255 255 255 255
