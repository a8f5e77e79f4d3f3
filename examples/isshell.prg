* Is the resident shell loaded? With the simulated shell, the default, it is;
* run with --shell=none for the answer without one. Arguments are ignored.
? "IS_SHELL():", IS_SHELL()
? "with arguments:", IS_SHELL(1, "a", @x, , {})
