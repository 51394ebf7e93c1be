SELECT 'ação'	FROM T
WHERE 1 = 1  
