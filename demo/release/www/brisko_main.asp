<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312"><title>系统清理</title>
<style>body{font-family:"SimSun","WenQuanYi Micro Hei",sans-serif;background:#e1eef3;color:#12161a;margin:8px;font-size:12px}h1{color:#265c96;font-size:16px;margin:0 0 6px}</style></head><body>
<h1>一键清理系统垃圾</h1><p>垃圾文件只在你自己的回收站、缓存文件夹和临时文件夹里寻找；只清理属于你的文件。第一次使用时建议先扫描，再选择要清理的文件。</p>
</body></html>
