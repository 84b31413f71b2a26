hbmsound 1
# Sounds of the remotes' speakers while the menu is shown (same format).
tone open 660 60 120
tone select 880 80 120
