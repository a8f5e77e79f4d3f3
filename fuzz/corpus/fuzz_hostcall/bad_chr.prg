? CHR(300), CHR(-1), CHR("a")
