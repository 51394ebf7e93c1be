SELECT ':X', "a:b", `c:d`, x::int -- :nao
/* :nem */ FROM t WHERE a = :A OR b = :a /*+ hint */