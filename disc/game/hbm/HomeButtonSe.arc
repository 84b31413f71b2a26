hbmsound 1
# The HOME button menu's own sounds: tone NAME HZ MS VOLUME, made at 32 kHz.
tone open 660 80 140
tone move 990 25 90
tone select 880 110 160
tone back 520 110 140
